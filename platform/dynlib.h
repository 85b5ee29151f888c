#pragma once
// A shared library opened at run time and the addresses of its symbols. Names are given as the
// system's loader takes them: a bare soname is looked up in the standard library folders only,
// never in the current one.
#include <string>

namespace plat {

class DynLib {
public:
    DynLib() = default;
    ~DynLib() { Close(); }
    DynLib(const DynLib&) = delete;
    DynLib& operator=(const DynLib&) = delete;

    // Closes what was open, then opens name with every symbol bound now. false (and the
    // loader's reason in Error()) when it cannot be loaded.
    bool Open(const std::string& name);
    // Tries the names in order; true at the first that opens.
    template <class Names>
    bool OpenFirst(const Names& names) {
        for (const auto& n : names)
            if (Open(n)) return true;
        return false;
    }
    void* Symbol(const char* name) const;  // nullptr when missing or nothing is open
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    const std::string& Error() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

}  // namespace plat
