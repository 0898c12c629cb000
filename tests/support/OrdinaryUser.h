#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

// File modes bind only without administrator rights. Where the tests run as root, this
// makes the given files and folders nobody's and acts as nobody while it lives; an
// ordinary user stays as it is. Check error() first: a machine may refuse the change.
class AsOrdinaryUser {
public:
    explicit AsOrdinaryUser(const std::vector<std::string>& paths) {
        if (geteuid() != 0)
            return;
        for (const std::string& path : paths)
            if (chown(path.c_str(), kNobody, kNobody) != 0) {
                Fail("chown " + path);
                return;
            }
        if (setegid(kNobody) != 0) {
            Fail("setegid");
            return;
        }
        if (seteuid(kNobody) != 0) {
            Fail("seteuid");
            setegid(0);
            return;
        }
        switched = true;
    }
    ~AsOrdinaryUser() {
        if (switched && (seteuid(0) != 0 || setegid(0) != 0))
            std::terminate();
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // Why the modes may not bind here, or nothing.
    const std::string& error() const { return why; }

private:
    static constexpr uid_t kNobody = 65534;

    void Fail(const std::string& what) { why = what + ": " + std::strerror(errno); }

    bool switched = false;
    std::string why;
};
