// Output triggers of the IIDC view: connectors counted from the presence
// bits, the three-connector model, the register accessors' index check,
// defaults, the refresh of sources and kinds, clamped delays, and the
// channel sync with its programmable start and multi-frame follow-up.
#include <gtest/gtest.h>

#include <string.h>

#include "iidcviewtest.h"

using namespace iidcviewtest;

namespace {

const uint32_t CSR = 0xF0F00000u;

enum : int {
	SOURCE0 = 0x1C0110,
	DELAY0 = 0x1C0140,
	PERIOD0 = 0x1C0150,
	KIND0 = 0x1C0160,
	ELEMENT = 0x100,
};

float float_of(uint32_t w)
{
	float f;
	memcpy(&f, &w, 4);
	return f;
}

uint32_t word_of(float f)
{
	uint32_t w;
	memcpy(&w, &f, 4);
	return w;
}

iidcsim_config strobecamera(int strobes)
{
	iidcsim_config c = camera_of("K30910-52U", "2.00");
	c.strobes = strobes;
	return c;
}

std::vector<int> supported(zelo_property *p)
{
	return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
}

TEST(IidcViewOutputTrigger, ConnectorsCountedFromPresenceBits)
{
	struct Case {
		const char *model;
		uint32_t option, presence;
		int result, connectors, programmable;
	} cases[] = {
		{ "K30910-52U", 1u << 28, 0xA0000000u, 1, 2, 2 },
		{ "K30910-52U", 1u << 28, 0xF0000000u, 1, 4, 4 },
		{ "K30910-52U", 1u << 28, 0, ZELOERR_NOTSUPPORT, 0, 0 },
		{ "K30910-52U", 0, 0xF0000000u, ZELOERR_NOTSUPPORT, 0, 0 },
		// Three connectors of which one has a timer, from bit 31 alone.
		{ "K77262-10B", 1u << 28, 0x80000000u, 1, 3, 1 },
		{ "K77262-10B", 1u << 28, 0x40000000u, ZELOERR_NOTSUPPORT, 0, 0 },
	};
	for (const Case &c : cases) {
		iidcsim_config config = camera_of("K30910-52U", "2.00");
		config.registers[CSR + 0x40C] = c.option;
		config.registers[CSR + 0x1200] = c.presence;
		rig r(config);
		ASSERT_GT(r.viewok, 0);
		strcpy(r.view->model_text, c.model);
		viewiidc_numberof_outputtrigger n = { -1, -1 };
		EXPECT_EQ(c.result, r.view->iidc_getnumberofoutputtriggerconnector(n)) << c.model << std::hex << c.presence;
		EXPECT_EQ(c.connectors, n.connectors) << c.model << std::hex << c.presence;
		EXPECT_EQ(c.programmable, n.programmable) << c.model << std::hex << c.presence;
	}
}

TEST(IidcViewOutputTrigger, ThreeConnectorModelKinds)
{
	rig r(strobecamera(1));
	ASSERT_GT(r.viewok, 0);
	strcpy(r.view->model_text, "K77262-10B");
	const int defaults[] = { 2, 4, 8 };
	for (int n = 0; n < 3; n++) {
		int bits = 0, code = 0;
		ASSERT_EQ(1, r.view->iidc_getsupportoutputtriggerkindex(bits, n));
		EXPECT_EQ(2 | 4 | 8, bits) << n; // no LOW and no HIGH
		ASSERT_EQ(1, r.view->iidc_getdefaultoutputtriggerkindex(code, n));
		EXPECT_EQ(defaults[n], code) << n;
	}
	// Its kind lies in bits 2-3.
	ASSERT_EQ(1, r.view->iidc_setoutputtriggerkindex(8, 0));
	EXPECT_EQ(3u << 2, r.camera.get(CSR + 0x1530) & 0xF);
	EXPECT_EQ(ZELOERR_NOTSUPPORT, r.view->iidc_setoutputtriggerkindex(16, 0));
	int code = 0;
	ASSERT_EQ(1, r.view->iidc_getoutputtriggerkindex(code, 0));
	EXPECT_EQ(8, code);

	// Another model: one default kind and the low nibble.
	strcpy(r.view->model_text, "K30910-52U");
	ASSERT_EQ(1, r.view->iidc_getdefaultoutputtriggerkindex(code, 1));
	EXPECT_EQ(1, code);
	ASSERT_EQ(1, r.view->iidc_setoutputtriggerkindex(16, 0));
	EXPECT_EQ(0xFu, r.camera.get(CSR + 0x1530) & 0xF);
}

TEST(IidcViewOutputTrigger, IndexBeyondTheConnectors)
{
	rig r(strobecamera(4));
	ASSERT_GT(r.viewok, 0);
	int i = 0;
	double d = 0, a = 0, b = 0, c = 0;
	EXPECT_EQ(ZELOERR_INVALIDVALUE, r.view->iidc_getoutputtriggersourceex(i, 4));
	EXPECT_EQ(ZELOERR_INVALIDVALUE, r.view->iidc_setoutputtriggerkindex(2, 4));
	EXPECT_EQ(ZELOERR_INVALIDVALUE, r.view->iidc_getsupportrangeoutputtriggerdelayex(a, b, c, d, 4));
	EXPECT_EQ(ZELOERR_INVALIDVALUE, r.view->iidc_setoutputtriggerpolarityex(1, -1));
	EXPECT_EQ(ZELOERR_INVALIDVALUE, r.view->iidc_getchannelsync(i, 1));
	EXPECT_EQ(ZELOERR_INVALIDVALUE, r.view->iidc_setprogramablestart(1, 1));
	EXPECT_EQ(1, r.view->iidc_getoutputtriggersourceex(i, 3));
}

TEST(IidcViewOutputTrigger, PeriodDefaultAndDelayRange)
{
	struct Case {
		float min;
		double def;
	} cases[] = {
		{ 0.0002f, 0.0010000000474974513 },
		{ 0.005f, (double)0.005f },
	};
	for (const Case &c : cases) {
		iidcsim_config config = strobecamera(1);
		config.registers[CSR + 0x1590] = word_of(c.min);
		rig r(config);
		ASSERT_GT(r.viewok, 0);
		double min = 0, max = 0, step = 0, def = 0;
		ASSERT_EQ(1, r.view->iidc_getsupportrangeoutputtriggerperiodex(min, max, step, def, 0));
		EXPECT_EQ(c.def, def) << c.min;
		EXPECT_EQ(1e-6, step); // the model's step
		r.view->outputtrigger_step = 0;
		ASSERT_EQ(1, r.view->iidc_getsupportrangeoutputtriggerperiodex(min, max, step, def, 0));
		EXPECT_EQ(9.999999747378752e-06, step); // the single float of 1e-5
	}
	// No delay control: no delay range.
	iidcsim_config config = strobecamera(1);
	config.registers[CSR + 0x1584] = 0;
	rig r(config);
	ASSERT_GT(r.viewok, 0);
	double min = 1, max = 1, step = 1, def = 1;
	EXPECT_EQ(ZELOERR_NOTSUPPORT, r.view->iidc_getsupportrangeoutputtriggerdelayex(min, max, step, def, 0));
	EXPECT_EQ(0, min + max + step + def);
}

TEST(IidcViewOutputTrigger, OpenWritesDefaultsAndRefreshes)
{
	rig r(strobecamera(2));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	// The K30910-52U's connectors start on "READOUT END" (nibble 3), the
	// output control word 0x40000000 and the minimum delay.
	EXPECT_EQ(std::vector<uint32_t>{ 0x40000000u }, r.camera.writes_to(CSR + 0x1500));
	EXPECT_EQ(3u << 16, r.camera.get(CSR + 0x1530) & 0xF0000);
	EXPECT_EQ(3u << 16, r.camera.get(CSR + 0x1534) & 0xF0000);
	EXPECT_EQ(0.001f, float_of(r.camera.get(CSR + 0x1598)));
	EXPECT_EQ(2, r.p(ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR)->get_value(0));
	EXPECT_EQ(2, r.element(SOURCE0, 0)->get_value(0));
	EXPECT_EQ(2, r.element(SOURCE0, 0)->get_valuedefault());
	EXPECT_EQ(0x8000000u, r.element(SOURCE0, 0)->get_attribute2() & 0xC000000u);
	EXPECT_EQ(0x4000000u, r.element(SOURCE0, 1)->get_attribute2() & 0xC000000u);

	// The internal trigger leaves nothing to follow: no "TRIGGER".
	EXPECT_EQ((std::vector<int>{ 1, 2, 3, 4 }), supported(r.element(SOURCE0, 0)));
	r.choose(ZELO_IDPROP_TRIGGERSOURCE, 2);
	r.choose(ZELO_IDPROP_TRIGGERMODE, 1);
	r.view->update_properties_outputtrigger(0, 1);
	EXPECT_EQ((std::vector<int>{ 1, 2, 3, 4, 6 }), supported(r.element(SOURCE0, 0)));

	// A source the properties have no value for shows "EXPOSURE".
	r.camera.set(CSR + 0x1530, 2u << 16);
	r.view->update_properties_outputtrigger(1, 0);
	EXPECT_EQ(1, r.element(SOURCE0, 0)->get_value(0));

	// A delay beyond the range writes and shows the maximum.
	ASSERT_EQ(1, r.write(DELAY0, 5));
	EXPECT_EQ(1.0f, float_of(r.camera.get(CSR + 0x1588)));
	EXPECT_EQ(1.0, r.element(DELAY0, 0)->get_value(0));

	// A kind reaches its connector's mode register.
	ASSERT_EQ(1, r.write(KIND0 + ELEMENT, 3));
	EXPECT_EQ(2u, r.camera.get(CSR + 0x1534) & 0xF);
	r.view->update_properties_outputtrigger(1, 1);
	EXPECT_TRUE(r.element(PERIOD0, 1)->get_attribute() & ZPROP_ATTR_EFFECTIVE);
	EXPECT_FALSE(r.element(PERIOD0, 0)->get_attribute() & ZPROP_ATTR_EFFECTIVE);
}

TEST(IidcViewOutputTrigger, ChannelSyncAndMultiFrame)
{
	rig r(strobecamera(2));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	r.view->opt_internal_on_areaidle = 0;
	zelo_property *mode = r.p(ZELO_IDPROP_TRIGGERMODE);
	static const int modes[] = { 1, 6 };
	mode->support_modearray(modes, 2);
	r.choose(ZELO_IDPROP_TRIGGERSOURCE, 2);
	r.choose(ZELO_IDPROP_TRIGGERMODE, 1);
	r.choose(ZELO_IDPROP_TRIGGERACTIVE, 1);
	r.put(ZELO_IDPROP_TRIGGERMULTIFRAMECOUNT, 1);
	ASSERT_EQ(1, r.p(ZELO_IDPROP_OUTPUTTRIGGERCHANNELSYNC)->get_value(0));

	r.grabber->clear_log();
	ASSERT_EQ(1, r.write(ZELO_IDPROP_OUTPUTTRIGGERCHANNELSYNC, 2));
	EXPECT_EQ(2u, r.camera.get(CSR + 0x3090) & 3);
	EXPECT_EQ(0x8000u, r.camera.get(CSR + 0x30A0) & 0x8000u); // first exposure
	EXPECT_EQ(2u, r.camera.get(CSR + 0x1530) & 0xF);	   // programmable
	EXPECT_EQ(2u, r.camera.get(CSR + 0x1534) & 0xF);
	EXPECT_EQ(std::vector<std::string>{ "0x100280 2" }, r.grabber->calls_to("set_zeloprop_value"));
	EXPECT_TRUE(mode->is_support(8));

	// Multi-frame while in sync; leaving the sync runs the least mode while
	// the property keeps the user's choice.
	ASSERT_EQ(1, r.write(ZELO_IDPROP_TRIGGERMODE, 8));
	EXPECT_EQ(0x800, r.view->triggertype_area);
	r.grabber->clear_log();
	ASSERT_EQ(1, r.write(ZELO_IDPROP_OUTPUTTRIGGERCHANNELSYNC, 1));
	EXPECT_EQ(std::vector<std::string>{ "32" }, r.grabber->calls_to("iidc_setfgtrigger"));
	EXPECT_EQ(8, mode->get_value(0));
	EXPECT_EQ(8, mode->get_userset_lastvalue());
	EXPECT_EQ(0u, r.camera.get(CSR + 0x30A0) & 0x8000u); // first readout again
}

} // namespace
