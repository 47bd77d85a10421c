// platform/win/kernel32/processgroup.h: the creation flag that starts a child as the leader of a process
// group of its own (its group id is its process id), so that whatever it starts can be stopped with it.
#pragma once

#ifndef CREATE_NEW_PROCESS_GROUP
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#endif
