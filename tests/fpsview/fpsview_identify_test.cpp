/*
 * FPS camera identification: the model table by model text and version
 * (texts compared character by character), discovery's view over the
 * simulated camera, the generic model 239 and the grabber's interface bits.
 */
#include <gtest/gtest.h>

#include "fpsrig.h"
#include "module_zelo.h"
#include "zeloapi4.h"

namespace {

using fpstest::rig;

/* The camera module's version text for one test. */
struct moduleversion {
	explicit moduleversion(const char *text) : saved(get_zelodig_version()) { set_zelodig_version(text); }
	~moduleversion() { set_zelodig_version(saved.c_str()); }
	std::string saved;
};

TEST(fpsview_identify, the_table_finds_models_by_text_and_version)
{
	struct row {
		const char *model, *version;
		int number, interface_bits, sensor_option, sensormode_option;
	} rows[] = {
		{ "K22374D-42", "", 161, 0x1000000, 0, 0 },
		{ "K22374D-42\n", "", 161, 0x1000000, 0, 0 },
		{ "K78425DK-41", "1.30", 217, 0x1000000, 0, 0 },
		{ "K78425DK-41", "1.2", 208, 0x1000000, 0, 0 },
		{ "K60543D-48", "10.0", 187, 0x1000000, 0, 0 }, /* text order: 10.0 is below 2.0 */
		{ "K60543D-48B", "2.99", 232, 0x1000000, 0, 0 },
		{ "K60543D-48B", "2.80", 205, 0x1000000, 0, 0 },
		{ "K60543D-48B", "1.5", 187, 0x1000000, 0, 0 },
		{ "K70995D-48B", "5.31", 203, 0x1000000, 6, 0 },
		{ "K51350DK-40", "2.03", 229, 0x1000000, 0, 0 },
		{ "K51350DK-40", "4.0", 176, 0x1000000, 6, 0 },
		{ "K22374D-57", "", 161, 0x2000000, 0, 2 },
		{ "K72585D-40C", "", 152, 0x1000000, 7, 0 },
	};
	for (const row &r : rows) {
		int number = 0;
		FPSOPTPARAM o = { -1, -1, -1 };
		ASSERT_EQ(viewfps_find_model(r.model, r.version, number, o), 1) << r.model << " " << r.version;
		EXPECT_EQ(number, r.number) << r.model << " " << r.version;
		EXPECT_EQ(o.interface_bits, r.interface_bits) << r.model;
		EXPECT_EQ(o.sensor_option, r.sensor_option) << r.model;
		EXPECT_EQ(o.sensormode_option, r.sensormode_option) << r.model;
	}
	int number = 0;
	FPSOPTPARAM o = {};
	EXPECT_EQ(viewfps_find_model("K93550DK-41F", "1.2", number, o), 0); /* its only row needs 1.30 */
	EXPECT_EQ(viewfps_find_model("K22374D-4", "", number, o), 0);
	EXPECT_EQ(viewfps_model_rowcount(), 181);
}

TEST(fpsview_identify, discovery_builds_the_view_of_a_camera_that_names_its_model)
{
	rig r("unused");
	r.cam.set_type("K22374D-42");
	ASSERT_TRUE(r.build());
	EXPECT_EQ(r.grab.cameratype, 3);
	EXPECT_EQ(r.view->get_cameramodel(), 161);
	EXPECT_STREQ(r.view->get_model_name(), "K22374D-42");
	/* Not the maker's type text: no model inquiry. */
	for (const std::string &c : r.cam.commands())
		EXPECT_NE(c, "?CAI M");
}

TEST(fpsview_identify, an_empty_type_answer_still_asks_for_version_and_serial)
{
	/* "CAI T " with nothing after it is an answer: the view asks for the
	 * version and the serial number, as after any other type text. */
	rig r("unused");
	r.cam.set_type("");
	std::unique_ptr<viewfps> view(new viewfps(&r.grab));
	ASSERT_GT(view->initialize(&r.grab, nullptr), 0);
	CAMERA_REGPARAM settings;
	clear_camera_regparam(settings);
	VIEWSTRINGINFO strings = {};
	snprintf(strings.model, sizeof strings.model, "%s", "K22374D-42");
	strings.modelnumber = 161;
	ASSERT_EQ(view->initialize_fps(settings, strings, FPSOPTPARAM{ 0x1000000, 0, 0 }), 1);
	EXPECT_EQ(view->cai_t_answered, 1);
	EXPECT_STREQ(view->get_model_name(), "K22374D-42");
	char text[64] = {};
	ASSERT_GT(view->getstring(ZELO_IDSTR_CAMERAVERSION, text, sizeof text), 0);
	EXPECT_STREQ(text, "1.00");
	ASSERT_GT(view->getstring(ZELO_IDSTR_CAMERAID, text, sizeof text), 0);
	EXPECT_STREQ(text, "S/N: 000123");
}

TEST(fpsview_identify, a_maker_camera_is_known_by_its_model_answer)
{
	rig r("K78425DK-41", "1.30");
	ASSERT_TRUE(r.build());
	EXPECT_EQ(r.view->get_cameramodel(), 193);
	EXPECT_STREQ(r.view->get_model_name(), "FPSCAM");
	char id[64] = {};
	ASSERT_GT(r.view->getstring(ZELO_IDSTR_CAMERAID, id, sizeof id), 0);
	EXPECT_STREQ(id, "S/N: 000123");
}

TEST(fpsview_identify, the_camera_id_of_an_overlong_serial_is_cut_to_its_buffer)
{
	rig r("K78425DK-41", "1.30");
	r.cam.set_serial(std::string(200, '7'));
	ASSERT_TRUE(r.build());
	char id[64] = {};
	ASSERT_GT(r.view->getstring(ZELO_IDSTR_CAMERAID, id, sizeof id), 0);
	EXPECT_EQ(std::string(id), "S/N: " + std::string(26, '7'));
}

TEST(fpsview_identify, an_unknown_maker_model_gets_the_generic_view_only_when_it_needs_a_newer_runtime)
{
	struct row {
		const char *device, *module;
		bool view;
	} rows[] = {
		{ "1.2.3", "1.0.2.0", true },	  /* asks for build 3, the module is 2 */
		{ "1.2.3", "1.0.5106.0", false }, /* the module is new enough */
		{ "1.0.0", "1.0.2.0", false },	  /* no version asked: no model */
	};
	for (const row &x : rows) {
		moduleversion v(x.module);
		rig r("K00000-00");
		r.cam.set_device(x.device);
		EXPECT_EQ(r.build(), x.view) << x.device << " " << x.module;
		if (r.view) {
			EXPECT_EQ(r.view->get_sensorinfo(), nullptr);
			EXPECT_EQ(r.view->check_camera_requestversion(), (int)ZELOERR_NEWRUNTIMEREQUIRED);
			EXPECT_EQ(r.view->open(&r.device), (int)ZELOERR_UNREACH);
		}
	}
}

TEST(fpsview_identify, a_model_for_another_grabber_kind_gets_no_view)
{
	rig r("K22374D-42", "1.00", 0x2000000);
	EXPECT_FALSE(r.build());
	rig s("K22374D-57", "1.00", 0x2000000);
	EXPECT_TRUE(s.build());
}

TEST(fpsview_identify, a_silent_camera_is_known_by_its_settings_only)
{
	rig r("K22374D-42");
	r.cam.set_silent(-1);
	EXPECT_FALSE(r.build());
}

} // namespace
