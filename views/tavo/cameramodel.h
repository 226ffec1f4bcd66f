/*
 * Internal camera model numbers shared by the camera families: the command
 * tables select a model's setup by them and the views read them.
 */
#pragma once

#include <stdint.h>

/* An internal camera model number (TAVO, FPS and line-scan codes); 0 for none. */
typedef int32_t CAMERAMODEL;

/* The gen-1 line-scan cameras (VEXOR): 278 is a camera of the family that matches no model pattern. */
enum : int32_t
{
	CAMERAMODEL_VEXOR_OTHER = 278,
	CAMERAMODEL_K5576 = 279,
	CAMERAMODEL_K1368 = 280,
	CAMERAMODEL_K13858 = 281,
	CAMERAMODEL_K90950 = 282,
	CAMERAMODEL_K90950_501 = 283,
	CAMERAMODEL_K90950_502 = 284,
	CAMERAMODEL_K77048 = 285,
	CAMERAMODEL_K90950_511 = 286,
	CAMERAMODEL_K52349 = 287,
	CAMERAMODEL_K52349_61 = 288,
	CAMERAMODEL_K62865 = 289,
};

/* The gen-2 line-scan cameras (VEXOR2); 296 has no setup. */
enum : int32_t
{
	CAMERAMODEL_K59952_121 = 290,
	CAMERAMODEL_K59952_321 = 291,
	CAMERAMODEL_K59952_321V3 = 292,
	CAMERAMODEL_K59952_322 = 293,
	CAMERAMODEL_K59952_461B = 294,
	CAMERAMODEL_K49235 = 295,
	CAMERAMODEL_VEXOR2_NONE = 296,
	CAMERAMODEL_K91374 = 297,
	CAMERAMODEL_K27160_30_50 = 298,
	CAMERAMODEL_K4369_JQ98803 = 299,
};
