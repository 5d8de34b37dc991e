/*
 * Describes the field layout of car tuning chunks as compile-time data. Each chunk id is paired
 * with a string of digits, one per field in stored order, and SchemaRow turns that string into
 * numeric kind codes plus a field count. FindCarTuningChunkSchema then searches the finished
 * table, so no setup call is needed before a lookup.
 */
#include "format/assets/vehicle/CarTuningChunkSchema.h"

#include <string_view>

namespace DodoFormat {

namespace car_tuning_schema_detail {

// Appends one kind per character, so the string length becomes fieldCount. For example "030000"
// gives the kinds 0, 3, 0, 0, 0, 0 and a count of 6.
constexpr CarTuningChunkSchema SchemaRow(u32 chunkId, std::string_view kinds)
{
    // fieldCount is incremented below without being set here, so the type itself must start it at
    // zero.
    CarTuningChunkSchema row;
    row.chunkId = chunkId;
    for (const char kind : kinds) {
        // Subtracting '0' stores the number 3 for the character '3', not its character code.
        // Nothing here rejects other characters, so rows must be written with digits.
        row.kinds[row.fieldCount] = static_cast<u8>(kind - '0');
        ++row.fieldCount;
    }
    return row;
}

// The array size must be raised with each added row. Extra initializers fail to compile, but too
// few would leave default-made rows at the end.
constexpr std::array<CarTuningChunkSchema, 80> SchemaRows = {{
    SchemaRow(0x0A029000, "000000000000"),
    SchemaRow(0x0A029001, "5"),
    SchemaRow(0x0A029002, "000"),
    SchemaRow(0x0A029004, "2"),
    SchemaRow(0x0A029005, "0"),
    SchemaRow(0x0A029007, "0"),
    SchemaRow(0x0A029009, "0"),
    SchemaRow(0x0A02900B, "0000"),
    SchemaRow(0x0A02900D, "1"),
    SchemaRow(0x0A02900E, "1"),
    SchemaRow(0x0A029010, "10"),
    SchemaRow(0x0A029013, "000000000000"),
    SchemaRow(0x0A029014, "00"),
    SchemaRow(0x0A029017, "00000000"),
    SchemaRow(0x0A029018, "000"),
    SchemaRow(0x0A029019, "00000000"),
    SchemaRow(0x0A02901A, "0"),
    SchemaRow(0x0A02901B, "0"),
    SchemaRow(0x0A02901D, "00"),
    SchemaRow(0x0A02901E, "1"),
    SchemaRow(0x0A02901F, "000"),
    SchemaRow(0x0A029020, "0000"),
    SchemaRow(0x0A029023, "00"),
    SchemaRow(0x0A029024, "3"),
    SchemaRow(0x0A029026, "0000"),
    SchemaRow(0x0A029027, "00"),
    SchemaRow(0x0A029028, "030000"),
    SchemaRow(0x0A029029, "03"),
    SchemaRow(0x0A02902A, "3"),
    SchemaRow(0x0A02902B, "3001"),
    SchemaRow(0x0A02902C, "300000"),
    SchemaRow(0x0A02902D, "1"),
    SchemaRow(0x0A02902E, "00"),
    SchemaRow(0x0A029030, "3"),
    SchemaRow(0x0A029031, "00"),
    SchemaRow(0x0A029032, "00000000"),
    SchemaRow(0x0A029033, "0"),
    SchemaRow(0x0A029034, "0"),
    SchemaRow(0x0A029035, "2"),
    SchemaRow(0x0A029036, "0003"),
    SchemaRow(0x0A029037, "3"),
    SchemaRow(0x0A029038, "0300"),
    SchemaRow(0x0A029039, "00"),
    SchemaRow(0x0A02903A, "00"),
    SchemaRow(0x0A02903B, "0"),
    SchemaRow(0x0A02903C, "0"),
    SchemaRow(0x0A02903D, "3"),
    SchemaRow(0x0A02903E, "1"),
    SchemaRow(0x0A02903F, "3"),
    SchemaRow(0x0A029040, "3"),
    SchemaRow(0x0A029041, "01"),
    SchemaRow(0x0A029042, "1"),
    SchemaRow(0x0A029043, "1"),
    SchemaRow(0x0A029044, "0"),
    SchemaRow(0x0A029046, "000333"),
    SchemaRow(0x0A029047, "0"),
    SchemaRow(0x0A029049, "3"),
    SchemaRow(0x0A02904D, "0"),
    SchemaRow(0x0A02904E, "00"),
    SchemaRow(0x0A02904F, "03"),
    SchemaRow(0x0A029051, "0"),
    SchemaRow(0x0A029052, "3"),
    SchemaRow(0x0A029053, "0"),
    SchemaRow(0x0A029056, "000"),
    SchemaRow(0x0A029057, "4"),
    SchemaRow(0x0A029058, "0"),
    SchemaRow(0x0A029059, "0000"),
    SchemaRow(0x0A02905A, "000"),
    SchemaRow(0x0A02905B, "30"),
    SchemaRow(0x0A02905C, "00"),
    SchemaRow(0x0A02905D, "003300000000010010000330000004441"),
    SchemaRow(0x0A02905E, "3"),
    SchemaRow(0x0A02905F, "0"),
    SchemaRow(0x0A029060, "00011"),
    SchemaRow(0x0A029061, "3"),
    SchemaRow(0x0A029062, "0"),
    SchemaRow(0x0A029063, "0"),
    SchemaRow(0x0A029064, "0"),
    SchemaRow(0x0A029065, "0"),
    SchemaRow(0x0A029066, "0"),
}};

}  // namespace car_tuning_schema_detail

// The result points into the static table, so it stays valid and must not be freed. Ids are
// compared one by one, so row order does not matter; an id without a row gives null.
const CarTuningChunkSchema* FindCarTuningChunkSchema(u32 chunkId)
{
    for (const CarTuningChunkSchema& row : car_tuning_schema_detail::SchemaRows) {
        if (row.chunkId == chunkId) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace DodoFormat
