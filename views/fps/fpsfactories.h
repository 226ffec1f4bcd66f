/*
 * The FPS model factories: one function per model or model family that
 * builds the model's sensor information object from the model tables
 * (fpsfactories_tables.h). The caller owns the object. A factory answers
 * null when memory runs out (nothing is left allocated then) and for a
 * model code its family has no record of.
 */
#pragma once

#include "fpssensorinfo_K22374D_70.h"
#include "fpssensorinfo_K24579CK.h"
#include "fpssensorinfo_K25495D_40.h"
#include "fpssensorinfo_K61439D_40.h"
#include "fpssensorinfo_K72585D.h"
#include "fpssensorinfo_K91016DK_44_SUBARRAY.h"
#include "fpssensorinfo_flexiblearea.h"
#include "fpssensorinfo_sensormodebase.h"
#include "fpssensorinfo_standard.h"
#include "fpssensorinfo_verttap.h"
#include "fpssensorinfo_verttap_K82193DK_81.h"

/* The arguments a factory passes to the tables' builder. */
struct fpsfactory_args
{
	/* Holds either a CAMERAMODEL or a plain int, depending on the factory. The zero defaults let a
	   factory set only the fields it has parameters for, but an unset field then looks the same as
	   a passed 0. */
	int model = 0;
	/* Takes enumerators of several unrelated enumerations, so the same number can mean different
	   modes. It has to be read together with the factory name. */
	int option = 0;
	/* Set by the K72585D and K70995D_48B factories; the others leave it at 0. */
	int cameratype = 0;
	/* Set together with rate, by K72585D_42 alone. */
	int height = 0;
	/* A double, so that a fractional rate such as 59.94 is not cut to 59. */
	double rate = 0;
};
/* Builds the object of a factory named in the tables (the name without its prefix); null on failure. */
fpssensorinfo *fpsfactory_build(const char *factory, const fpsfactory_args &args);

/* Test the result for null before use. The return type is the class the table row must produce, so
   a change here has to go along with the definition and the tables. */
fpssensorinfo_standard *new_fpssensorinfo_K8426CA_09();
fpssensorinfo_standard *new_fpssensorinfo_K4317CA_02();
fpssensorinfo_standard *new_fpssensorinfo_K4317SK_25();
fpssensorinfo_standard *new_fpssensorinfo_K2145CA_02();
fpssensorinfo_standard *new_fpssensorinfo_K7093SK_06();
fpssensorinfo_standard *new_fpssensorinfo_K62293D();
fpssensorinfo_standard *new_fpssensorinfo_K22374D();
/* An int parameter, so the compiler accepts any number; a code without a record shows up only as a
   null result. */
fpssensorinfo_K22374D_70 *new_fpssensorinfo_K22374D_70(int model);
fpssensorinfo_standard *new_fpssensorinfo_K77486D();
fpssensorinfo_standard *new_fpssensorinfo_K77486D_42();
/* The option type is shared by factories of several model prefixes and of two classes, K24579CK
   and flexiblearea. */
fpssensorinfo_K24579CK *new_fpssensorinfo_K24579CK_40(K24579DK_SENSORMODETYPE option);
fpssensorinfo_K24579CK *new_fpssensorinfo_K51350DK_40E(K24579DK_SENSORMODETYPE option);
fpssensorinfo_K24579CK *new_fpssensorinfo_K24579DK_40R();
fpssensorinfo_K24579CK *new_fpssensorinfo_K24579DK_40Rv33();
fpssensorinfo_K24579CK *new_fpssensorinfo_K24579DK_63();
fpssensorinfo_K72585D *new_fpssensorinfo_K72585D(int cameratype, K72585D_SENSORMODETYPE option);
/* The order is model, camera type, option, while K72585D starts with the camera type. */
fpssensorinfo_K72585D *new_fpssensorinfo_K70995D_48B(CAMERAMODEL model, int cameratype, K72585D_SENSORMODETYPE option);
/* The height comes first and the rate second. Swapped arguments would still compile, with the rate
   cut to a whole number. */
fpssensorinfo_K72585D *new_fpssensorinfo_K72585D_42(int height, double rate);
fpssensorinfo_K72585D *new_fpssensorinfo_K61439D_40R();
fpssensorinfo_K25495D_40 *new_fpssensorinfo_K25495D_40(K25495D_SENSORMODETYPE option);
fpssensorinfo_sensormodebase *new_fpssensorinfo_K91016CK_40(int model, K91016CK_SENSORMODETYPE option);
fpssensorinfo_sensormodebase *new_fpssensorinfo_K91016CK_40SPL();
fpssensorinfo_sensormodebase *new_fpssensorinfo_K91016DK_44();
/* From here three factories return the subarray class, although the one above, with nearly the
   same name, does not. */
fpssensorinfo_K91016DK_44_SUBARRAY *new_fpssensorinfo_K91016DK_44v31();
fpssensorinfo_K91016DK_44_SUBARRAY *new_fpssensorinfo_K78425DK_44();
fpssensorinfo_K91016DK_44_SUBARRAY *new_fpssensorinfo_K61594DK_44();
fpssensorinfo_verttap *new_fpssensorinfo_K13021DK_80(CAMERAMODEL model);
fpssensorinfo_verttap *new_fpssensorinfo_K82193DK_80(CAMERAMODEL model);
/* Its class is separate from that of the two _80 factories. */
fpssensorinfo_verttap_K82193DK_81 *new_fpssensorinfo_K82193DK_81(CAMERAMODEL model);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K91016DK_41(K91016CK_SENSORMODETYPE option);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K91016DK_40L(K91016CK_SENSORMODETYPE option);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K91016DK_40F(K91016CK_SENSORMODETYPE option);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K24579DK_41(K24579DK_SENSORMODETYPE option);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K44632DK_41(K24579DK_SENSORMODETYPE option);
/* The only flexible area factory with both a model and an option; the others take one of the two. */
fpssensorinfo_flexiblearea *new_fpssensorinfo_K44632DK_41R(CAMERAMODEL model, K24579DK_SENSORMODETYPE option);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K93550DK_41E(K24579DK_SENSORMODETYPE option);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K78425DK_41(K91016CK_SENSORMODETYPE option);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K22374D_71(CAMERAMODEL model);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K77486D_71(CAMERAMODEL model);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K51350DK_40U(K24579DK_SENSORMODETYPE option);
fpssensorinfo_sensormodebase *new_fpssensorinfo_K91526D_40();
/* The versions differ in signature: this one requires a model, the first takes nothing. */
fpssensorinfo_sensormodebase *new_fpssensorinfo_K91526D_40v2(CAMERAMODEL model);
fpssensorinfo_sensormodebase *new_fpssensorinfo_K91526D_40Y();
fpssensorinfo_sensormodebase *new_fpssensorinfo_K60543D_40();
fpssensorinfo_sensormodebase *new_fpssensorinfo_K60543D_48K();
/* Do not confuse it with the _40R and _40P variants, which take no model and return other classes. */
fpssensorinfo_K61439D_40 *new_fpssensorinfo_K61439D_40(CAMERAMODEL model);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K98952D_48K(K91526D_SENSORMODETYPE option);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K98952D_48F(K91526D_SENSORMODETYPE option);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K61430SK_51(K91526D_SENSORMODETYPE option);
fpssensorinfo_sensormodebase *new_fpssensorinfo_K61439D_40P();
fpssensorinfo_sensormodebase *new_fpssensorinfo_K98952D_48U();
fpssensorinfo_sensormodebase *new_fpssensorinfo_K74773D_56();
fpssensorinfo_flexiblearea *new_fpssensorinfo_PROB_TEST(CAMERAMODEL model);
/* The v130 variants take a model, and the M variants next to them take an option. */
fpssensorinfo_flexiblearea *new_fpssensorinfo_K44632DK_41v130(CAMERAMODEL model);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K44632DK_41M(K24579DK_SENSORMODETYPE option);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K78425DK_41M(K91016CK_SENSORMODETYPE option);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K78425DK_41v130(CAMERAMODEL model);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K78425DK_51(CAMERAMODEL model);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K59289DK_51(CAMERAMODEL model);
/* Has the same signature as K61430SK_51, so the compiler will not notice if one is called in place
   of the other. */
fpssensorinfo_flexiblearea *new_fpssensorinfo_K61430SK_51_CEG(K91526D_SENSORMODETYPE option);
fpssensorinfo_sensormodebase *new_fpssensorinfo_K60543D_48B(CAMERAMODEL model);
fpssensorinfo_flexiblearea *new_fpssensorinfo_K31243DK_50(CAMERAMODEL model);
