#pragma once

#include <memory>

namespace plenwick {

// Whether the machine has internet access now. The program asks the platform's network
// information; tests put in a fake. Unknown counts as online: the fetch then decides.
class Reachability {
public:
    virtual ~Reachability();
    virtual bool online() const;
};

// The check the pages ask; the platform's until setReachability replaces it.
const Reachability &reachability();
// Start-up and tests set it; none restores the platform's.
void setReachability(std::shared_ptr<Reachability> check);

} // namespace plenwick
