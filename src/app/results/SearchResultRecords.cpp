/*
 * Registers both shared result pointers with Qt's meta-type system under their fully qualified
 * names.
 */
#include "app/results/SearchResultRecords.h"

namespace quenwick::app {

void RegisterSearchResultMetaTypes()
{
    qRegisterMetaType<SearchCompletionPtr>("quenwick::app::SearchCompletionPtr");
    qRegisterMetaType<SearchImprovementPtr>("quenwick::app::SearchImprovementPtr");
}

}  // namespace quenwick::app
