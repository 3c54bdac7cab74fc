/*
 * Ties a component to its object and to the engine's services. Most methods forward to the routine
 * scheduler, the delayed calls or the object, passing this component along as the owner. They go
 * through object_, which is null until the component is added; only SetEnabled and destroying
 * check for that.
 */
#include "engine/Component.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/Debug.h"
#include "engine/Engine.h"

namespace engine {

namespace {

// Resolves a name for Invoke and InvokeRepeating; nullptr means nothing is to be scheduled. A
// component being destroyed gets nullptr silently, an unknown name also logs a warning.
// `operation` only names the caller in that warning.
const MethodRegistry::Method* FindInvoked(const Component& c, std::string_view method, const char* operation) {
    if (c.destroying()) return nullptr;
    const MethodRegistry::Method* m = MethodRegistry::Find(c, method);
    if (!m) Debug::LogWarning(c.TypeName() + ":" + operation + ": no method \"" + std::string(method) + "\"");
    return m;
}

}  // namespace

// The byte itself is never read. It gives lifetime() a reference count to watch, which drops when
// the component goes.
Component::Component() : life_(std::make_shared<char>('\0')) {}

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

Engine& Component::engine() const { return object_->engine(); }

const std::string& Component::name() const { return object_->name(); }

void Component::SetEnabled(bool enabled) {
    // Without an object there is no engine to reach, so only the flag is stored. Later switches go
    // through the engine.
    if (!object_) {
        enabled_ = enabled;
        return;
    }
    engine().SetComponentEnabled(*this, enabled);
}

bool Component::destroying() const { return pendingDestroy_ || destroyed_ || (object_ && object_->destroying()); }

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, so the pointer must release it with std::free. If
    // it fails, the mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    std::string full = (status == 0 && demangled) ? demangled.get() : mangled;
    // Drop namespaces, but not the insides of template arguments.
    const std::size_t angle = full.find('<');
    // The search runs leftwards from the first '<', so engine::Foo<engine::Bar> becomes
    // Foo<engine::Bar>. Searching from the end would leave Bar>.
    const std::size_t sep = full.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    return sep == std::string::npos ? full : full.substr(sep + 2);
}

RoutineHandle Component::StartCoroutine(Routine routine, std::string_view name) {
    return engine().routines().Start(std::move(routine), *this, name);
}

void Component::StopCoroutine(RoutineHandle handle) {
    RoutineScheduler& routines = engine().routines();
    if (routines.OwnerOf(handle) == this) routines.Stop(handle);
}

void Component::StopCoroutine(std::string_view name) { engine().routines().StopNamed(*this, name); }

void Component::StopAllCoroutines() { engine().routines().StopAll(*this); }

// Tests ownership as well: the handle of another component's running routine gives false.
bool Component::IsRunning(RoutineHandle handle) const { return engine().routines().OwnerOf(handle) == this; }

void Component::Invoke(std::string_view method, double delaySeconds) {
    // The name is resolved now, so a wrong one is reported at this call and not when the delay
    // ends.
    if (const MethodRegistry::Method* m = FindInvoked(*this, method, "Invoke")) {
        engine().delayedCalls().Schedule(*this, *m, delaySeconds, 0.0, false);
    }
}

void Component::InvokeRepeating(std::string_view method, double delaySeconds, double periodSeconds) {
    const MethodRegistry::Method* m = FindInvoked(*this, method, "InvokeRepeating");
    if (!m) return;
    // Checked after the name, so a call with both wrong logs only the name's warning.
    if (!DelayedCalls::ValidPeriod(periodSeconds)) {
        char period[32];
        // %g prints zero, negative, infinite and NaN periods legibly, and its short form fits the
        // buffer.
        std::snprintf(period, sizeof period, "%g", periodSeconds);
        Debug::LogWarning(TypeName() + ":InvokeRepeating: period " + period + " of \"" + std::string(method) +
                          "\" is not a positive, finite number of seconds; not scheduled");
        return;
    }
    engine().delayedCalls().Schedule(*this, *m, delaySeconds, periodSeconds, true);
}

void Component::CancelInvoke() { engine().delayedCalls().Cancel(*this); }

void Component::CancelInvoke(std::string_view method) { engine().delayedCalls().Cancel(*this, method); }

bool Component::IsInvoking() const { return engine().delayedCalls().IsInvoking(*this); }

bool Component::IsInvoking(std::string_view method) const { return engine().delayedCalls().IsInvoking(*this, method); }

void Component::SendMessage(std::string_view method) const { object_->SendMessage(method); }

void Component::SendMessage(std::string_view method, std::string_view argument) const {
    object_->SendMessage(method, argument);
}

}  // namespace engine
