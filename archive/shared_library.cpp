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
    void* found = ::dlsym(m_handle, symbol);
    if (!found && m_error.empty()) m_error = "The system library " + m_name + " has no function " + symbol;
    return found;
}
