/*
 * Builds the parameters afresh for each send, so list edits count.
 */
#include "core/scene/ExtensionRequestComponent.h"

#include "core/ServerLink.h"

void ExtensionRequestComponent::Fire() { ServerLink::CallExtension(key, obj(), {}, {}); }
