#pragma once

#include "pipeline/io/processor_service.h"

#include <QString>
#include <memory>

namespace plenwick {

// The file the Stages tab tests stages on, kept by the editor until the Stages tab is left
// or the banner's delete button is pressed.
struct TestContext {
    QString fileName;
    std::shared_ptr<ProcessorService> processor;
};

} // namespace plenwick
