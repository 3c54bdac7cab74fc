/*
 * Passes each received text on to TexUtils::Receive and registers the method for calls by name.
 */
#include "content/FprTexPtrReceiver.h"

#include "content/TexUtils.h"
#include "engine/MethodRegistry.h"

namespace content {

FprTexPtrReceiver::~FprTexPtrReceiver() = default;

void FprTexPtrReceiver::OnTexPtrReceived(std::string data) { TexUtils::Receive(data); }

ZIRKO_METHOD(FprTexPtrReceiver, OnTexPtrReceived);

}  // namespace content
