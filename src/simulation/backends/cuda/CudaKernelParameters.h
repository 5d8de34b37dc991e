#pragma once

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

// A kernel launch takes the address of every parameter in order. Each
// kernel's parameter record lists its parameters as fields in that order,
// so the addresses are the record's fields in declaration order: structured
// bindings name them in that order, and nothing here lists a field by hand.
namespace vantorel::simulation {

namespace cuda_kernel_parameters_detail {

// Converts to any field's type; only ever named in unevaluated operands.
struct AnyField {
    template<typename T>
    operator T() const;
};

// The number of fields of an aggregate without array fields: the most
// initialisers it takes.
template<typename Record, typename... Initialisers>
constexpr std::size_t FieldCount()
{
    if constexpr (requires { Record{Initialisers{}..., AnyField{}}; }) {
        return FieldCount<Record, Initialisers..., AnyField>();
    } else {
        return sizeof...(Initialisers);
    }
}

// References to a record's fields in declaration order. A binding list must
// name exactly as many fields as the record has, so a wrong count does not
// compile; a record of another size needs its own list here.
#define VANTOREL_KERNEL_FIELDS(...)   \
    {                                 \
        auto& [__VA_ARGS__] = record; \
        return std::tie(__VA_ARGS__); \
    }

template<typename Record>
auto Fields(Record& record) noexcept
{
    constexpr std::size_t count = FieldCount<Record>();
    static_assert(count == 2 || count == 3 || count == 4 || count == 5 || count == 7 || count == 9 || count == 10 ||
                      count == 27 || count == 28 || count == 31 || count == 33 || count == 39,
                  "add a binding list for a record of this many fields");
    if constexpr (count == 2) {
        VANTOREL_KERNEL_FIELDS(p0, p1)
    } else if constexpr (count == 3) {
        VANTOREL_KERNEL_FIELDS(p0, p1, p2)
    } else if constexpr (count == 4) {
        VANTOREL_KERNEL_FIELDS(p0, p1, p2, p3)
    } else if constexpr (count == 5) {
        VANTOREL_KERNEL_FIELDS(p0, p1, p2, p3, p4)
    } else if constexpr (count == 7) {
        VANTOREL_KERNEL_FIELDS(p0, p1, p2, p3, p4, p5, p6)
    } else if constexpr (count == 9) {
        VANTOREL_KERNEL_FIELDS(p0, p1, p2, p3, p4, p5, p6, p7, p8)
    } else if constexpr (count == 10) {
        VANTOREL_KERNEL_FIELDS(p0, p1, p2, p3, p4, p5, p6, p7, p8, p9)
    } else if constexpr (count == 27) {
        VANTOREL_KERNEL_FIELDS(p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16, p17, p18,
                               p19, p20, p21, p22, p23, p24, p25, p26)
    } else if constexpr (count == 28) {
        VANTOREL_KERNEL_FIELDS(p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16, p17, p18,
                               p19, p20, p21, p22, p23, p24, p25, p26, p27)
    } else if constexpr (count == 31) {
        VANTOREL_KERNEL_FIELDS(p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16, p17, p18,
                               p19, p20, p21, p22, p23, p24, p25, p26, p27, p28, p29, p30)
    } else if constexpr (count == 33) {
        VANTOREL_KERNEL_FIELDS(p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16, p17, p18,
                               p19, p20, p21, p22, p23, p24, p25, p26, p27, p28, p29, p30, p31, p32)
    } else {
        VANTOREL_KERNEL_FIELDS(p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16, p17, p18,
                               p19, p20, p21, p22, p23, p24, p25, p26, p27, p28, p29, p30, p31, p32, p33, p34, p35,
                               p36, p37, p38)
    }
}

#undef VANTOREL_KERNEL_FIELDS

template<typename Record>
using FieldReferences = decltype(Fields(std::declval<Record&>()));

template<typename Record, std::size_t Index>
using FieldType = std::remove_reference_t<std::tuple_element_t<Index, FieldReferences<Record>>>;

template<typename T>
constexpr bool IsUntypedPointer = std::is_pointer_v<T> && std::is_void_v<std::remove_cv_t<std::remove_pointer_t<T>>>;

template<typename T>
constexpr bool PointsToConst = std::is_const_v<std::remove_pointer_t<T>>;

// A field passes a parameter of its own type; an untyped pointer passes any
// object pointer of the same constness (the variant gives state pointers
// their type).
template<typename Field, typename Parameter>
constexpr bool Passes = std::is_same_v<Field, Parameter> ||
                        (IsUntypedPointer<Field> && std::is_pointer_v<Parameter> &&
                         std::is_object_v<std::remove_pointer_t<Parameter>> &&
                         PointsToConst<Field> == PointsToConst<Parameter>);

template<typename Record, typename... Parameters, std::size_t... Index>
constexpr bool FieldsPass(std::index_sequence<Index...>)
{
    return (Passes<FieldType<Record, Index>, Parameters> && ...);
}

}  // namespace cuda_kernel_parameters_detail

// The number of parameters a record carries.
template<typename Record>
inline constexpr std::size_t CudaKernelParameterCount =
    std::tuple_size_v<cuda_kernel_parameters_detail::FieldReferences<Record>>;

// The address of every field of the record in declaration order, as a
// launch takes its parameters.
template<typename Record>
std::array<void*, CudaKernelParameterCount<Record>> CudaKernelParameters(Record& record) noexcept
{
    return std::apply([](auto&... field) { return std::array<void*, sizeof...(field)>{static_cast<void*>(&field)...}; },
                      cuda_kernel_parameters_detail::Fields(record));
}

namespace cuda_kernel_parameters_detail {

template<typename Record, typename... Parameters>
constexpr bool RecordFits(void (*)(Parameters...))
{
    if constexpr (CudaKernelParameterCount<Record> != sizeof...(Parameters)) {
        return false;
    } else {
        return FieldsPass<Record, Parameters...>(std::index_sequence_for<Parameters...>{});
    }
}

}  // namespace cuda_kernel_parameters_detail

// Whether a record passes exactly the parameters of a kernel entry point of
// type Entry, void(Parameters...): as many fields, each of its parameter's
// type or an untyped pointer in place of an object pointer.
template<typename Record, typename Entry>
inline constexpr bool CudaKernelRecordFits =
    cuda_kernel_parameters_detail::RecordFits<Record>(static_cast<Entry*>(nullptr));

}  // namespace vantorel::simulation
