// Holder of one installed platform service. Using a service before the front end has
// installed it is a programming error, reported loudly rather than ignored.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace tessarune {

template <typename Service>
class ServiceSlot {
public:
    explicit constexpr ServiceSlot(const char* name) : name_(name) {}

    void install(Service* service) { service_ = service; }

    bool installed() const { return service_ != nullptr; }

    Service& get() const {
        if (service_ == nullptr) {
            std::fprintf(stderr, "tessarune: the %s service was used before it was installed\n",
                         name_);
            std::abort();
        }
        return *service_;
    }

private:
    const char* name_;
    Service* service_ = nullptr;
};

}  // namespace tessarune
