#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QVariantList>

// The stored mutation pipeline: a compact JSON array of {"id", "settings"}
// objects, one per pass in pipeline order, each pass's settings an object of
// strings in ascending key order.
namespace quenwick::app {

QByteArray writeModifierPassDocument(const QVariantList& passes);

// The passes of a stored document whose mutator is registered (an alias
// becomes the own id), each with exactly its mutator's settings keys: stored
// values where they are strings, the empty text for other values, defaults
// for missing keys. Anything but a JSON array gives no pass.
QVariantList readModifierPassDocument(const QByteArray& document);

}  // namespace quenwick::app
