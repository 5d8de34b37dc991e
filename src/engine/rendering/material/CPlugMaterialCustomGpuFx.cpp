/*
 * Stores, copies and compares the register array of one GPU parameter. The count setters hold the
 * limits on components and registers, and CopyFrom goes through them. Compare first decides
 * whether two parameters share a key and only then has HasSameScalars check their contents.
 */
#include "engine/rendering/material/CPlugMaterialCustom.h"

#include "engine/core/binary32/Binary32.h"

#include <stdexcept>

CPlugMaterialCustom::SGpuFx::SGpuFx() : SParam(ShaderAndPassParameterAudience(), false), registers_(1, Register{}) {}

std::unique_ptr<CSystemFidParameters::SParam> CPlugMaterialCustom::SGpuFx::Duplicate() const
{
    auto copy = std::make_unique<SGpuFx>();
    copy->CopyFrom(*this);
    return copy;
}

void CPlugMaterialCustom::SGpuFx::CopyFrom(const SParam& source)
{
    const auto* other = dynamic_cast<const SGpuFx*>(&source);
    // A parameter of another type, or this one itself, leaves everything as it is.
    if (other == nullptr || other == this) {
        return;
    }
    SParam::CopyFrom(source);
    id_ = other->id_;
    default_ = other->default_;
    SetComponentCount(other->componentCount_);
    SetRegisterCountAndAlloc(other->RegisterCount());
    registers_ = other->registers_;
}

bool CPlugMaterialCustom::SGpuFx::HasSameScalars(const SGpuFx& other, u32 scalarCount) const
{
    const u64 available = static_cast<u64>(RegisterCount()) * 4;
    const u64 otherAvailable = static_cast<u64>(other.RegisterCount()) * 4;
    // Keeps the loop inside both arrays. Counts from ScalarCount always pass, as a register holds
    // four floats and the component count is at most 4.
    if (available < scalarCount || otherAvailable < scalarCount) {
        return false;
    }
    // Flat order: register after register, all four components each.
    for (u32 i = 0; i < scalarCount; ++i) {
        // Scalar 5 is component 1 of register 1. Encodings are compared instead of float values,
        // so 0.0 and -0.0 differ.
        if (!Binary32::HaveSameEncoding(registers_[i / 4][i % 4], other.registers_[i / 4][i % 4])) {
            return false;
        }
    }
    return true;
}

void CPlugMaterialCustom::SGpuFx::Compare(const SParam& candidate, int& sameValue, int& differentKey) const
{
    const auto* other = dynamic_cast<const SGpuFx*>(&candidate);
    // The key uses the product of the counts, not each count: 2 components in 2 registers and 4
    // components in 1 register both give 4 and can match.
    if (other == nullptr || !(other->id_ == id_) || other->ScalarCount() != ScalarCount()) {
        StoreCompareResult(0, 1, sameValue, differentKey);
        return;
    }
    StoreCompareResult(HasSameScalars(*other, ScalarCount()) ? 1 : 0, 0, sameValue, differentKey);
}

void CPlugMaterialCustom::SGpuFx::SetComponentCount(u32 count)
{
    if (count < MinComponentCount || count > MaxComponentCount) {
        throw std::length_error("GPU parameter component count must be between 1 and 4");
    }
    componentCount_ = count;
}

CPlugMaterialCustom::SGpuFx::Register& CPlugMaterialCustom::SGpuFx::RegisterAt(u32 index)
{
    if (index >= registers_.size()) {
        throw std::out_of_range("GPU parameter register index out of range");
    }
    return registers_[index];
}

const CPlugMaterialCustom::SGpuFx::Register& CPlugMaterialCustom::SGpuFx::RegisterAt(u32 index) const
{
    if (index >= registers_.size()) {
        throw std::out_of_range("GPU parameter register index out of range");
    }
    return registers_[index];
}

void CPlugMaterialCustom::SGpuFx::SetRegisterCountAndAlloc(u32 count)
{
    if (count > MaxRegisterCount) {
        throw std::length_error("GPU parameter register count exceeds 1023");
    }
    if (count == RegisterCount()) {
        return;
    }
    if (!registers_.empty()) {
        // Copied before the resize, which destroys the register when count is 0, and stored only
        // after the resize has succeeded.
        const Register first = registers_.front();
        registers_.resize(count, Register{});
        disabledFirstRegister_ = first;
        return;
    }
    registers_.assign(count, Register{});
    // Only growth from 0 to exactly 1 brings the saved register back; going from 0 to 2 gives two
    // zeroed registers.
    if (count == 1) {
        registers_.front() = disabledFirstRegister_;
    }
}
