/*
 * Writes one entry as a single chunk: tree id, both node references in order, six mode words, then
 * lastWord and collisionMode.
 */
#include "support/static_solid/FileReferenceWriters.h"

namespace solidtest {

void WriteFileReference(StaticSolidFileWriter& writer, const FileReferenceEntry& entry)
{
    writer.Body().U32(FileReferencesClass + 0x09).Id(entry.treeId);
    entry.referenceA(writer);
    entry.referenceB(writer);
    for (const u32 word : entry.modeWords) {
        writer.Body().U32(word);
    }
    writer.Body().U32(entry.lastWord).U32(entry.collisionMode);
}

}  // namespace solidtest
