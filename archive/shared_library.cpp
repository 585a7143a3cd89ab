#include "archive/shared_library.h"

#include <dlfcn.h>

bool CSharedLibrary::Open() {
    std::call_once(m_once, [this] {
        // Its symbols stay its own: nothing else in the program binds to them by accident.
        m_handle = ::dlopen(m_name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* why = ::dlerror();
            m_error = "The system library " + m_name + " could not be loaded" +
                      (why ? std::string(": ") + why : "");
        }
    });
    return m_handle != nullptr;
}

void* CSharedLibrary::Find(const char* symbol) {
    if (!Open()) return nullptr;
    ::dlerror();  // a reason left over from an earlier call would be taken for this one's
    void* found = ::dlsym(m_handle, symbol);
    if (!found && m_error.empty()) {
        // The loader's words name the file it found, which need not be the library this program was built
        // against: another of that soname earlier in the library path, or an older release.
        const char* why = ::dlerror();
        m_error = "The system library " + m_name + " has no function " + symbol +
                  (why ? std::string(": ") + why : "");
    }
    return found;
}
