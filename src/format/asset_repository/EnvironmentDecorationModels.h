#pragma once

#include <string>

class CGameCtnBlockInfo;
class CSceneMobil;

namespace DodoFormat {

class InstalledPackAssetRepository;
class StaticSolidAssetKeyTable;
class StaticSolidModelList;
struct StaticSolidModelRecord;

// The environment whose maps stand on a circuit base of static solids, and
// the block info whose source mobils name them.
inline constexpr const char* CircuitBaseEnvironment = "Vudiriz";
inline constexpr const char* CircuitBaseBlockInfo = "VudirizCircuitBase";
// The base ground is lifted to the circuit base's ground spawn height.
inline constexpr const char* BaseGroundSolidName = "BaseGround.Solid.Gbx";

// Starts the model list with one record per static solid of the circuit
// base, in source-mobil order. Other environments have none (true). False,
// with the list empty, without a pack, without the circuit base, or when a
// record cannot be made. The mode does not change anything.
bool AppendEnvironmentDecorationModels(InstalledPackAssetRepository& repository, StaticSolidModelList& models,
                                       int mode = 0);

// False without block info or mobil, for an unspecified reference or an
// empty archive path.
bool FillDecorationModelRecord(StaticSolidModelRecord& record, const std::string& decorationName,
                               const CGameCtnBlockInfo* blockInfo, const CSceneMobil* mobil,
                               const StaticSolidAssetKeyTable& keys);

// Appends unless a record of the same path is listed (true either way);
// false for an empty path or when memory runs out.
bool AppendUniqueModelRecord(StaticSolidModelList& models, StaticSolidModelRecord record);

}  // namespace DodoFormat
