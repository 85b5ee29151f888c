#include "platform/dynlib.h"

#include <dlfcn.h>

namespace plat {

bool DynLib::Open(const std::string& name) {
    Close();
    // A name with a slash would be taken as a path, possibly relative to the current folder.
    if (name.empty() || (name.find('/') != std::string::npos && name[0] != '/')) {
        m_error = "not a library name: " + name;
        return false;
    }
    m_handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* e = dlerror();
        m_error = e ? e : name;
        return false;
    }
    m_error.clear();
    return true;
}

void* DynLib::Symbol(const char* name) const {
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

void DynLib::Close() {
    if (m_handle) dlclose(m_handle);
    m_handle = nullptr;
}

}  // namespace plat
