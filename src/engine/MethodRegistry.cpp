#include "engine/MethodRegistry.h"

#include <list>
#include <map>

#include "engine/Component.h"

namespace engine {

namespace {

// Lists keep each Method at a fixed address: delayed calls point at them.
using Table = std::map<std::string, std::list<MethodRegistry::Method>, std::less<>>;

Table& Methods() {
    static Table table;
    return table;
}

}  // namespace

bool MethodRegistry::Add(Method method) {
    auto& list = Methods()[method.name];
    for (const auto& m : list) {
        if (m.type == method.type) return true;  // the same header seen by several files
    }
    list.push_back(std::move(method));
    return true;
}

const MethodRegistry::Method* MethodRegistry::Find(const Component& component, std::string_view name) {
    const Table& table = Methods();
    auto it = table.find(name);
    if (it == table.end()) return nullptr;
    const std::type_index type(typeid(component));
    const Method* fallback = nullptr;
    for (const auto& m : it->second) {
        if (m.type == type) return &m;
        if (!fallback && m.accepts(component)) fallback = &m;
    }
    return fallback;
}

}  // namespace engine
