/*
 * The model table of the USB IIDC view, tried in this order: the first
 * row with a matching pattern runs its setup. '?' matches any character,
 * '#' a digit, '*' any rest; a pattern without '*' matches only a model
 * string that ends where it ends.
 */
#include "viewiidcusb.h"

const viewiidcusb_modelrow viewiidcusb_models[] = {
	{ { "K30910-22CU-*", "K30910-22CU02", "K30910-22CU", "K72455-01", nullptr }, &viewiidcusb::setup_K30910_22,
	  viewiidcusb_modelrow::INTERNAL_ON_AREAIDLE },
	{ { "K30910-42U*", nullptr }, &viewiidcusb::setup_K30910_42, viewiidcusb_modelrow::AFTER_SETUP },
	{ { "K30910-52U*", "K14003-*", "K12992-*", nullptr }, &viewiidcusb::setup_K30910_52,
	  viewiidcusb_modelrow::AFTER_SETUP },
	{ { "K30910-62U", "K74613-*", nullptr }, &viewiidcusb::setup_K30910_62, viewiidcusb_modelrow::AFTER_SETUP },
	{ { "K30910-50U-*", "K30910-50U", nullptr }, &viewiidcusb::setup_K30910_50, viewiidcusb_modelrow::AFTER_SETUP },
	{ { "K30910QX1U", "Slide Scanning Device", nullptr }, &viewiidcusb::setup_K30910QX,
	  viewiidcusb_modelrow::AFTER_SETUP },
	{ { "K31557-505", nullptr }, &viewiidcusb::setup_K31557, viewiidcusb_modelrow::HOST_ORDER },
	{ { "K57813-01", nullptr }, &viewiidcusb::setup_K57813, viewiidcusb_modelrow::AFTER_SETUP },
	{ { "K30910-36U-*", "K30910-36U", nullptr }, &viewiidcusb::setup_K30910_36, viewiidcusb_modelrow::AFTER_SETUP },
	{ { "K43896-03-*", "K43896-03", "K43896-53-*", "K43896-53", nullptr }, &viewiidcusb::setup_K43896,
	  viewiidcusb_modelrow::AFTER_SETUP },
	{ { "K43896-23", "K43896-52", "K78178-*", nullptr }, &viewiidcusb::setup_K78178,
	  viewiidcusb_modelrow::AFTER_SETUP },
	{ { "K30910-57U-*", nullptr }, &viewiidcusb::setup_K30910_57, viewiidcusb_modelrow::AFTER_SETUP },
	{ { "TARNOWELI IIDC2 Based Camera", nullptr }, nullptr, viewiidcusb_modelrow::IIDC2_BASED },
	{ { nullptr }, nullptr, 0 },
};
