#include "format/static_solid/archive/StaticSolidModelList.h"

namespace DodoFormat {

bool StaticSolidModelList::Add(StaticSolidModelRecord record)
{
    return !record.path.empty() && records_.Add(std::move(record));
}

}  // namespace DodoFormat
