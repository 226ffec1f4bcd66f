/*
 * IIDCUSB_PROPERTY: the snapshot of property values that the USB IIDC view
 * hands to its timing object. Which property goes into which value is the
 * view's business; the timing family reads value 1 (sensor mode), value 2
 * (shutter mode), value 3 (readout speed), value 4 (trigger source),
 * value 5 (trigger mode), value 6 (trigger kind, read truncated),
 * value 7 (global exposure) and value 8 (exposure time) as numbers.
 */
#pragma once

struct IIDCUSB_PROPERTY
{
	double value1;
	double value2;
	double value3;
	double value4;
	double value5;
	double value6;
	double value7;
	double value8;
};
