// A disk that takes no more, for the test's own process: its file size limit lowered while Body runs
// (SIGXFSZ ignored, so a write past the limit fails with EFBIG instead of ending the process).
#pragma once
#include <csignal>

#include <sys/resource.h>

namespace testing_support {

template <class F>
void WithFileSizeLimit(rlim_t Bytes, F&& Body) {
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit limit = old;
    limit.rlim_cur = Bytes;
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Body();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
}

} // namespace testing_support
