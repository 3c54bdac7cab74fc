#pragma once
// Methods of component types that can be called by name: delayed calls
// (Invoke), SendMessage and the message inbox. Register each one once, next
// to the component's code, at namespace scope:
//
//   ZIRKO_METHOD(FaceReceiver, OnTexPtrReceived);   // void OnTexPtrReceived(std::string)
//   ZIRKO_METHOD(Tile, DeactivateButton);           // void DeactivateButton()
//
// A method takes nothing or one text (std::string, const std::string& or
// std::string_view) and must be accessible where the macro stands. A call
// without text to a method that takes one passes "", text sent to a method
// that takes none is ignored. A method registered for a base class is found
// for derived classes too; a registration for the exact type wins, otherwise
// the first registered one that fits.
//
// The table is filled during static initialisation and only read afterwards.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace engine {

class Component;

class MethodRegistry {
public:
    struct Method {
        std::string name;
        std::type_index type;
        bool (*accepts)(const Component&);
        std::function<void(Component&, std::string_view)> call;
    };

    template <typename T, typename Fn>
    static bool Register(std::string_view name, Fn fn) {
        static_assert(std::is_member_function_pointer_v<Fn>, "register a member function of the component");
        std::function<void(Component&, std::string_view)> call;
        if constexpr (std::is_invocable_v<Fn, T&>) {
            call = [fn](Component& c, std::string_view) { (static_cast<T&>(c).*fn)(); };
        } else if constexpr (std::is_invocable_v<Fn, T&, std::string>) {
            call = [fn](Component& c, std::string_view text) { (static_cast<T&>(c).*fn)(std::string(text)); };
        } else {
            static_assert(std::is_invocable_v<Fn, T&>, "a method called by name takes nothing or one text");
        }
        return Add(Method{std::string(name), std::type_index(typeid(T)),
                          [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
                          std::move(call)});
    }

    // The method of that name for the component's type, or nullptr.
    static const Method* Find(const Component& component, std::string_view name);

private:
    static bool Add(Method method);
};

}  // namespace engine

#define ZIRKO_METHOD_CONCAT_INNER(a, b) a##b
#define ZIRKO_METHOD_CONCAT(a, b) ZIRKO_METHOD_CONCAT_INNER(a, b)
#define ZIRKO_METHOD(Class, Method)                                                     \
    [[maybe_unused]] static const bool ZIRKO_METHOD_CONCAT(zirkoMethodRegistered_, __COUNTER__) = \
        ::engine::MethodRegistry::Register<Class>(#Method, &Class::Method)
