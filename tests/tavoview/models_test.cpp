// The simulated cameras of tests/sim/tavo/cameras/ against the view's own
// setup of their models: each model file answers every command the
// command set of its model and firmware offers, and opening the view on
// it sends nothing the camera refuses, so that every behaviour of the
// model can be shown on it.
#include "tavoview.h"

#include <dirent.h>

#include <algorithm>
#include <sstream>

using tavotest::camera;

namespace {

// Every model file, by its name, in name order.
std::vector<std::string> modelfiles()
{
	std::vector<std::string> names;
	DIR *dir = opendir(TAVOSIM_CAMERAS);
	EXPECT_TRUE(dir != nullptr);
	if (dir == nullptr)
		return names;
	while (const dirent *e = readdir(dir)) {
		const std::string file = e->d_name;
		const size_t dot = file.size() > 6 ? file.size() - 6 : std::string::npos;
		if (dot != std::string::npos && file.compare(dot, 6, ".model") == 0)
			names.push_back(file.substr(0, dot));
	}
	closedir(dir);
	std::sort(names.begin(), names.end());
	EXPECT_FALSE(names.empty());
	return names;
}

// The one camera of the files that gets no view: the control unit of two
// camera heads.
const char *const noview = "K7495-900";

// The camera's reply to one text.
std::string reply(tavosim &sim, const std::string &text)
{
	std::string r = sim.answer(text + "\r");
	if (!r.empty() && r.back() == '\r')
		r.pop_back();
	return r;
}

// The texts the command set uses for one command on its current channel:
// its query when readable, its default (or, without one, the text of its
// value) when settable.
void texts_of(command *c, std::vector<std::string> &out)
{
	char text[256];
	if (c->is_readable() && c->get_query_text(text, sizeof(text)) > 0)
		out.push_back(text);
	if (!c->is_settable())
		return;
	text[0] = '\0';
	if (c->get_defaultsetting_text(text, sizeof(text)) < 0 && c->get_cmdtype() == CMDTYPE_NOPARAM)
		c->get_reply_text(text, sizeof(text));
	if (text[0] != '\0')
		out.push_back(text);
}

// Selects a channel of a per-channel command (others have none).
void select_channel(command *c, int ch)
{
	if (cmd_char_ch *letter = dynamic_cast<cmd_char_ch *>(c))
		letter->set_target_channel(ch);
	else if (cmd_long_ch *count = dynamic_cast<cmd_long_ch *>(c))
		count->set_target_channel(ch);
	else if (cmd_real_ch *real = dynamic_cast<cmd_real_ch *>(c))
		real->set_target_channel(ch);
	else if (cmd_textlist_ch *list = dynamic_cast<cmd_textlist_ch *>(c))
		list->set_target_channel(ch);
}

std::string joined(const std::vector<std::string> &texts)
{
	std::ostringstream out;
	for (const std::string &t : texts)
		out << "\n  " << t;
	return out.str();
}

// The command set of each model file's model and firmware (the view's,
// which has asked the camera's identity first; a camera that gets no view
// the plain setup of its texts) offers no command the file leaves out:
// each query and default is answered, on every channel of a per-channel
// command.
TEST(tavomodels, every_model_file_answers_the_commands_its_setup_offers)
{
	for (const std::string &name : modelfiles()) {
		SCOPED_TRACE(name);
		camera c(name);
		std::unique_ptr<viewtavo> view = c.detect();
		TAVO_COMMAND plain;
		TAVO_COMMAND *cmd = view ? &view->get_tavocmd() : &plain;
		if (!view) {
			const std::string model = reply(c.sim(), "?CAI T").substr(6), version = reply(c.sim(), "?VER").substr(4);
			CAMERAMODEL code = 0;
			int flags = 0;
			ASSERT_TRUE(get_tavotype(model.c_str(), version.c_str(), code, flags));
			ASSERT_EQ(plain.initial_setup(model.c_str(), version.c_str(), code, flags), 1);
		}
		std::vector<std::string> texts;
		for (command *each : cmd->cmdtable) {
			if (each == nullptr || !each->is_supported())
				continue;
			// Channel 0 last: the one the command set keeps selected.
			for (int ch = each->get_channel_count(); ch >= 0; ch--) {
				select_channel(each, ch);
				texts_of(each, texts);
			}
		}
		tavosim fresh;
		ASSERT_EQ(fresh.load(tavotest::model_file(name)), "");
		std::vector<std::string> refused;
		for (const std::string &t : texts) {
			if (reply(fresh, t) == "E1")
				refused.push_back(t);
		}
		EXPECT_TRUE(refused.empty()) << "refused:" << joined(refused);
	}
}

// Detecting and opening the view, two refreshes of every property group and
// closing it again send nothing the camera refuses (a refused text is sent
// again up to the command's tries, and the behaviour it stands for cannot
// be shown).
TEST(tavomodels, opening_the_view_on_every_model_file_sends_nothing_refused)
{
	for (const std::string &name : modelfiles()) {
		SCOPED_TRACE(name);
		camera c(name);
		std::unique_ptr<viewtavo> view = c.detect();
		if (name == noview) {
			EXPECT_FALSE(view);
			continue;
		}
		ASSERT_TRUE(view);
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		for (int i = 0; i < 2; i++) {
			view->mark_groupupdate(0x7FFFFFFF);
			EXPECT_EQ(view->update_properties(), 1);
		}
		view->close(0);
		const std::vector<tavosim::line> lines = c.sim().transcript();
		std::vector<std::string> refused;
		for (const tavosim::line &l : lines) {
			if (l.reply == "E1")
				refused.push_back(l.text);
		}
		EXPECT_TRUE(refused.empty()) << "refused:" << joined(refused);
	}
}

// The two-view K30910-22C of firmware 2.78 also has the light-sheet mode
// of its setup: SENSOR MODE PROGRESSIVE is taken, the camera holds AMD
// 'L', and the light-sheet letter LSM and the pulses OPH the opening sent
// stay as they are.
TEST(tavomodels, the_two_view_k30910_takes_the_light_sheet_mode)
{
	camera c("K30910-22C-278");
	std::unique_ptr<viewtavo> view = c.detect();
	ASSERT_TRUE(view);
	fakedevice device;
	ASSERT_EQ(view->open(&device), 1);
	zelo_property *mode = view->get_work_property(ZELO_IDPROP_SENSORMODE);
	ASSERT_TRUE(mode != nullptr);
	c.sim().clear_transcript();
	EXPECT_EQ(view->set_propertyvalue_sensormode(mode, ZELO_IDPROP_SENSORMODE, 12), 1);
	EXPECT_EQ(mode->get_value(0), 12);
	EXPECT_EQ(c.sim().get_value("AMD"), "L");
	EXPECT_EQ(c.sim().get_value("LSM"), "I");
	EXPECT_EQ(c.sim().get_value("OPH"), "9,0");
	for (const tavosim::line &l : c.sim().transcript())
		EXPECT_NE(l.reply, "E1") << l.text;
	view->close(0);
}

// The K1369-13 of firmware 2.0 reads its 16 bits from CAI I: BIT PER
// CHANNEL 16, with the 16-bit pixel type offered for the image and the
// buffer.
TEST(tavomodels, the_k1369_13_shows_its_sixteen_bits)
{
	const int MONO16 = 2;	// the pixel type "MONO16"
	camera c("K1369-13-20");
	std::unique_ptr<viewtavo> view = c.detect();
	ASSERT_TRUE(view);
	fakedevice device;
	ASSERT_EQ(view->open(&device), 1);
	const zelo_property *bits = view->get_work_property(ZELO_IDPROP_BITPERCHANNEL);
	ASSERT_TRUE(bits != nullptr);
	EXPECT_EQ(bits->get_value(0), 16);
	for (int id : { (int)ZELO_IDPROP_IMAGEPIXELTYPE, (int)ZELO_IDPROP_BUFFERPIXELTYPE }) {
		const zelo_property *type = view->get_work_property(id);
		ASSERT_TRUE(type != nullptr) << std::hex << id;
		EXPECT_TRUE(type->get_attribute() & ZPROP_ATTR_READABLE) << std::hex << id;
		EXPECT_EQ(std::vector<int>(type->get_supportlist(), type->get_supportlist() + type->get_supportcount()),
			  std::vector<int>{ MONO16 })
			<< std::hex << id;
		EXPECT_EQ(type->get_value(0), MONO16) << std::hex << id;
	}
	view->close(0);
}

// What the device reads of the view when it opens: the overclocked
// square sensors (the old interface's full sub-array is then the window's
// default) and the delayed frame events of the K1369 setups.
TEST(tavomodels, the_devices_open_reads_the_model_setups_sensor_and_frame_events)
{
	struct row {
		const char *sim, *model, *version;
		int overclock, delayedframe;
	} rows[] = {
		{ "K4199-98-24KA", "K4199-98-26KW2-07U796", "1.00", 1, 0 },
		{ "K4199-98-24KA", "K4199-98-24KAS2-07U796", "1.00", 1, 0 },
		{ "K4199-98-24KA", "K4199-98-24KA", "1.00", 0, 0 },
		{ "K1369-13-20", "K1369-13", "2.0", 0, 1 },
		{ "K4199-95-12HR", "K4199-95-12HR", "1.03.60", 0, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.model);
		camera c(r.sim);
		std::unique_ptr<viewtavo> view = c.make(r.model, r.version);
		ASSERT_TRUE(view);
		EXPECT_EQ(view->is_use_overclock(), r.overclock);
		EXPECT_EQ(view->is_use_delayedframe(), r.delayedframe);
	}
}

} // namespace
