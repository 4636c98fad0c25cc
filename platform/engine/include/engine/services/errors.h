#pragma once
// Errors raised by bad data or misuse at run time. The frame loop catches them
// (and any std::exception) around every callback, logs them with the component,
// object and operation, and goes on with the next callback.
#include <stdexcept>
#include <string>

namespace engine {

// Dereferencing an empty or stale reference.
class NullReference : public std::runtime_error {
public:
    explicit NullReference(const std::string& what) : std::runtime_error(what) {}
};

// Readable name of a C++ type, without namespaces ("ObjectiveHandler").
std::string demangle(const char* mangled);
template <class T>
std::string typeName() {
    return demangle(typeid(T).name());
}

}  // namespace engine
