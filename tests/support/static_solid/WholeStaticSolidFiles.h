#pragma once

#include "support/static_solid/StaticSolidFileWriter.h"

#include <string_view>

namespace solidtest {

// A solid written with the family writers: parameters, a root tree with a
// location and a child that carries an indexed visual and a collision
// surface (a one-triangle mesh with an inline material and an inline id).
StaticSolidFile WholeSolidFile();

// A tuning set whose car tuning is named: its feeds are deferred.
StaticSolidFile TuningSetFile(std::string_view tuningName);

// A scene whose one placement shows a scene mobil of the solid of node 3
// with its root tree at node 4.
StaticSolidFile SceneOfOneModelFile();

// A scene whose one placement shows a scene mobil of a solid that lives in
// the file Media\Solid\<solidFileName>: the model names that file.
StaticSolidFile SceneOfExternalModelFile(std::string_view solidFileName);

}  // namespace solidtest
