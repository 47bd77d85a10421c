// The calling thread without the superuser's way past file permissions (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH, CAP_FOWNER) while Body runs: a folder without write permission then refuses a new
// file to root as to anyone. Capabilities belong to the thread, so other threads keep theirs.
#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support {

// False (Body not run) when the thread's capabilities cannot be read or lowered.
template <class F>
bool WithoutPermissionOverrides(F&& Body) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct old[2]{}, lowered[2]{};
    if (::syscall(SYS_capget, &header, old) != 0) return false;
    lowered[0] = old[0];
    lowered[1] = old[1];
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        lowered[cap / 32].effective &= ~(1u << (cap % 32));
    if (::syscall(SYS_capset, &header, lowered) != 0) return false;
    struct Restore {
        __user_cap_header_struct* header;
        __user_cap_data_struct* old;
        ~Restore() { ::syscall(SYS_capset, header, old); }
    } restore{&header, old};
    Body();
    return true;
}

} // namespace testing_support
