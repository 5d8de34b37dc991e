/*
 * Writes the chunks of a solid node: its mass properties in the full or the legacy layout, and its
 * root tree, alone or beside an external reference. Each public function starts with the chunk id
 * and appends to the shared body, so call order is file order.
 */
#include "support/static_solid/SolidNodeWriters.h"

namespace solidtest {

namespace solid_node_writers_detail {

void WriteReals(gbxtest::ChunkWriter& body, const float* values, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        body.Real(values[i]);
    }
}

void WriteMassCenterInertia(gbxtest::ChunkWriter& body, const SolidParameters& parameters)
{
    // Thirteen reals in all, 1 + 3 + 9, and both parameter chunks share this order.
    body.Real(parameters.mass);
    WriteReals(body, parameters.centerOfMass.data(), 3);
    WriteReals(body, parameters.inertia.data(), 9);
}

}  // namespace solid_node_writers_detail

void WriteSolidParameters(StaticSolidFileWriter& writer, const SolidParameters& parameters)
{
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(SolidClass + 0x0E);
    solid_node_writers_detail::WriteMassCenterInertia(body, parameters);
    body.Real(parameters.linearFluidFriction).Real(parameters.responseCoefA).Real(parameters.responseCoefB);
}

void WriteSolidLegacyParameters(StaticSolidFileWriter& writer, const SolidParameters& parameters)
{
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(SolidClass + 0x06).U32(0).U32(0);
    solid_node_writers_detail::WriteMassCenterInertia(body, parameters);
}

void WriteSolidTree(StaticSolidFileWriter& writer, const NodeRefWriter& tree)
{
    writer.Body().U32(SolidClass + 0x0D).U32(0).U32(0);
    tree(writer);
}

void WriteSolidExternalTree(StaticSolidFileWriter& writer, u32 externalReference, const NodeRefWriter& tree)
{
    writer.Body().U32(SolidClass + 0x11).U32(0).U32(1).U32(1).U32(externalReference);
    // The tree reference is written even though the solid is external; pass NoNodeRef() to name no
    // tree.
    tree(writer);
}

}  // namespace solidtest
