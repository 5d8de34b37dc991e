#include "simulation/backends/optimized/OptimizedCpuCarContactRoute.h"

#include <typeinfo>

namespace optimized_cpu_car_contact_route_detail {

// One type's type data is one object in this program, so its address
// answers without reading the names, which are seldom in the cache; the full
// test stays for any other answer.
bool IsExactlyACar(const CHmsItemOwner& owner)
{
    const std::type_info& type = typeid(owner);
    return &type == &typeid(CSceneVehicleCar) || type == typeid(CSceneVehicleCar);
}

}  // namespace optimized_cpu_car_contact_route_detail

void OptimizedCpuCarContactRoute::Resolve(const CHmsItem& item, const CHmsItem::CCallback* callback)
{
    callback_ = callback;
    car_ = nullptr;
    CHmsItemOwner* owner = item.SceneMobilOwner();
    if (callback == nullptr || owner == nullptr || !optimized_cpu_car_contact_route_detail::IsExactlyACar(*owner)) {
        return;
    }
    CSceneVehicleCar* car = static_cast<CSceneVehicleCar*>(owner);
    if (car->ReceivesAbsorbContactThrough(callback)) {
        car_ = car;
    }
}
