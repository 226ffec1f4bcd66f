/*
 * The order in which viewiidc refreshes its property groups, and the mask
 * bits that select each group. The frame bundle follows the image
 * information bit, not its own group bit, and the synchronous timing also
 * follows the exposure bit.
 */
#include "viewiidc.h"

const viewiidc_grouprow viewiidc_grouporder[] = {
	{ IIDCGROUP_SENSORMODE, &viewiidc::update_properties_sensormode, "sensormode" },
	{ IIDCGROUP_TRIGGER, &viewiidc::update_properties_trigger, "trigger" },
	{ IIDCGROUP_EXPOSURE, &viewiidc::update_properties_exposure, "exposure" },
	{ IIDCGROUP_OUTPUTTRIGGER, &viewiidc::update_properties_outputtrigger, "outputtrigger" },
	{ IIDCGROUP_LIGHTMODE, &viewiidc::update_properties_lightmode, "lightmode" },
	{ IIDCGROUP_SENSITIVITY, &viewiidc::update_properties_sensitivity, "sensitivity" },
	{ IIDCGROUP_EMGAINWARNING, &viewiidc::update_properties_emgainwarning, "emgainwarning" },
	{ IIDCGROUP_SENSORCOOLER, &viewiidc::update_properties_sensorcooler, "sensorcooler" },
	{ IIDCGROUP_MECHANICALSHUTTER, &viewiidc::update_properties_mechanicalshutter, "mechanicalshutter" },
	{ IIDCGROUP_CONTRASTENHANCE, &viewiidc::update_properties_contrastenhance, "contrastenhance" },
	{ IIDCGROUP_READOUTSPEED, &viewiidc::update_properties_readoutspeed, "readoutspeed" },
	{ IIDCGROUP_OUTPUTDATAMODE, &viewiidc::update_properties_outputdatamode, "outputdatamode" },
	{ IIDCGROUP_READOUTAREA, &viewiidc::update_properties_readoutarea, "readoutarea" },
	{ IIDCGROUP_STAGE, &viewiidc::update_properties_stage, "stage" },
	{ IIDCGROUP_ALU, &viewiidc::update_properties_alu, "alu" },
	{ IIDCGROUP_IMAGEINFORMATION, &viewiidc::update_properties_framebundle, "framebundle" },
	{ IIDCGROUP_SYSTEM, &viewiidc::update_properties_system, "system" },
	{ IIDCGROUP_SYNCHRONOUSTIMING | IIDCGROUP_EXPOSURE, &viewiidc::update_properties_synchronoustiming,
	  "synchronoustiming" },
	{ IIDCGROUP_IMAGEINFORMATION, &viewiidc::update_properties_imageinformation, "imageinformation" },
	{ IIDCGROUP_IMAGEINFORMATION, &viewiidc::update_properties_recordinfo, "recordinfo" },
	{ 0, nullptr, nullptr },
};
