/*
 * Applies the store type on enable only; a later change waits for the next enable.
 */
#include "wallet/StoreManger.h"

#include "platform/engine/GameObject.h"

void StoreManger::OnEnable() {
    if (storeType != StoreType::VIRTUAL) gameObject()->SetActive(false);
}
