// The camera-type list of the abstract IIDC2 view: model pattern, version
// condition and the camera type (and value) a matching camera gets; the
// first matching row wins. Data only.
#include "viewiidc2base.h"

const IIDC2CAMERATYPE iidc2cameratypes[] = {
	{ "K30910-42U", nullptr, 0, 135, 0 },
	{ "K30910-42U40", nullptr, 0, 135, 0 },
	{ "K30910-42U40-*", nullptr, 0, 135, 0 },
	{ "K50050-60-50P", nullptr, 0, 125, 0 },
	{ "K50050-*", "1.0", -2, 123, 1 },
	{ "K50050-*", "1.10", -2, 123, 0 },
	{ "K50050-*", nullptr, 0, 124, 0 },
	{ "K68257-*", nullptr, 0, 126, 0 },
	{ "K90645-*", nullptr, 0, 127, 0 },
	{ "K74866-*", nullptr, 0, 128, 0 },
	{ "K65245-*", nullptr, 0, 129, 0 },
	{ "K50289-535", nullptr, 0, 130, 0 },
	{ "K29266-*", nullptr, 0, 131, 0 },
	{ "K36873-*", nullptr, 0, 136, 0 },
	{ "K45912-1", nullptr, 0, 140, 0 },
	{ "K45912-2", nullptr, 0, 141, 0 },
	{ "K78605-*", nullptr, 0, 142, 0 },
	{ "K82200-*", nullptr, 0, 143, 0 },
	{ "K27603-01", nullptr, 0, 144, 0 },
	{ "K27603-02", nullptr, 0, 144, 0 },
	{ "K27603-03", nullptr, 0, 144, 0 },
	{ "K21037-*", nullptr, 0, 142, 0 },
	{ "K59186-*", nullptr, 0, 143, 0 },
	{ "K21037", nullptr, 0, 142, 0 },
	{ "K59186", nullptr, 0, 143, 0 },
	{ "K55539-*", nullptr, 0, 142, 0 },
	{ "Mems*", nullptr, 0, 138, 0 },
	{ "K90584-*", nullptr, 0, 138, 0 },
	{ "K13288-*", nullptr, 0, 138, 0 },
	{ nullptr, nullptr, 0, 0, 0 },
};
