#pragma once

namespace plenwick {

struct PipelineDetail;
class ServicePack;

// Whether a listed pipeline can run: its stages and outputs checked against a context made
// of copies of its input columns and variables, with the main table over the input columns.
// May set an output's empty table name to the main table, as the check does.
bool listedPipelineValid(PipelineDetail &detail, ServicePack *servicePack, bool wide);

} // namespace plenwick
