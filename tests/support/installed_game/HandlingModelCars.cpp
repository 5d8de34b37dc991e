/*
 * Finds a model's car by a linear scan of the constant table.
 */
#include "support/installed_game/HandlingModelCars.h"

#include <stdexcept>

namespace gametest {

const HandlingModelCar& CarOfModel(ReplayVehicleHandlingModel model)
{
    for (const HandlingModelCar& car : HandlingModelCars) {
        if (car.model == model) {
            // The table has static storage, so callers may keep this reference.
            return car;
        }
    }
    throw std::invalid_argument("no synthetic car has this handling model");
}

}  // namespace gametest
