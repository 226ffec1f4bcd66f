/*
 * get_vexor2type: the camera module's exported classifier of gen-2 register
 * camera models (beside zeloproc; no caller in the kit itself).
 */
#include "cboundary.h"
#include "portablelnx.h"
#include "vexor2regmodels.h"

extern "C" ZELO_EXPORT bool get_vexor2type(const char *model, const char *version, CAMERAMODEL &model_out,
					   int &value_out)
{
	return cboundary_call<bool>("get_vexor2type", false, false,
				    [&] { return vexor2_classify(model, version, model_out, value_out); });
}
