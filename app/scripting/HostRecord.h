#pragma once

#include "platform/db/Dataset.h"

#include <QString>

#include <functional>

namespace CalibrationScript {

// Edit, assign the field named `name`, post. False (nothing written) when the dataset has no current record or no
// such field. A failed post takes the script's change back and raises the data layer's error.
bool write_field(Dataset *dataset, const QString &name, const std::function<void(Field)> &assign);

}  // namespace CalibrationScript
