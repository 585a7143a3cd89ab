#pragma once
// A system library opened when a command first needs it, instead of by the loader when the program
// starts. The usage report's transport, the PDF's encryption and the library packages use libraries that
// bring a long chain of their own (network, TLS, Kerberos, LDAP, compression): loaded and relocated at
// every start they made the start slower, though most sessions use none of them. Only C interfaces are
// opened this way; the functions keep the types of their headers.

#include <mutex>
#include <string>

class CSharedLibrary {
public:
    // `name`: the library's file name as the loader finds it, its soname ("libcurl.so.4").
    explicit CSharedLibrary(std::string name) : m_name(std::move(name)) {}
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    // Opens the library on the first call (from any thread); it stays loaded until the program ends.
    // False when it cannot be opened; Error says why.
    bool Open();
    // Binds a function of the open library to `function`; false when it has none (Error says which). Not
    // for two threads at once: each user binds its functions once, as it sets up a static of its own.
    template <typename F>
    bool Bind(F*& function, const char* symbol) {
        function = reinterpret_cast<F*>(Find(symbol));
        return function != nullptr;
    }
    // Why the library or a function could not be had, naming the library, with the loader's own words;
    // empty when nothing failed.
    const std::string& Error() const { return m_error; }

private:
    void* Find(const char* symbol);

    std::string m_name;
    std::once_flag m_once;
    void* m_handle = nullptr;
    std::string m_error;
};
