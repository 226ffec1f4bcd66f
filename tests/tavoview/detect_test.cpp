// Detection of TAVO cameras on the simulated grabber's serial line: the
// speeds asked, the error replies, the registry's replacements, the model
// table's second inquiry, the cameras that get no view, and the inquiry on
// a plain serial port.
#include "tavoview.h"

#include <string.h>

#include <algorithm>

#include "portbase3.h"
#include "qRegistry.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

enum : unsigned {
	FAST_LINE = 0x202400,	// no low bits: 38400 baud may be tried
};

TEST(tavodetect, the_speeds_asked)
{
	struct row {
		const char *name;
		const char *model;
		const char *modelline; // an extra line of the model file
		unsigned grabspec;
		int firstbaud;
		int foundbaud;
	} rows[] = {
		{ "fast camera", "K30910-22C", "", FAST_LINE, 38400, 38400 },
		{ "old camera", "K4199-95-12HR", "", 0x202403, 9600, 9600 },
		{ "fast line, slow camera", "K30910-22C", "baud 9600", FAST_LINE, 38400, 9600 },
		{ "slow line", "K30910-22C", "", 0x202403, 9600, 9600 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		camera c(r.model, "", r.grabspec);
		ASSERT_EQ(c.sim().add_line(r.modelline), "");
		std::unique_ptr<viewtavo> view = c.detect();
		ASSERT_TRUE(view);
		const std::vector<tavosim::line> t = c.sim().transcript();
		ASSERT_FALSE(t.empty());
		EXPECT_EQ(t.front().text, "?CAI T");
		EXPECT_EQ(t.front().baud, r.firstbaud);
		auto ver = std::find_if(t.begin(), t.end(), [](const tavosim::line &l) { return l.text == "?VER"; });
		ASSERT_NE(ver, t.end());
		EXPECT_EQ(ver->baud, r.foundbaud);
		EXPECT_EQ(std::string(view->get_model_name()), r.model);
	}

	// "disable.38400bps": the first inquiry at 9600 baud.
	camera c("K30910-22C", "disable.38400bps 1\n", FAST_LINE);
	ASSERT_TRUE(c.detect());
	EXPECT_EQ(c.sim().transcript().front().baud, 9600);
}

TEST(tavodetect, error_replies)
{
	struct row {
		const char *name;
		const char *script;
		unsigned grabspec;
		bool view;
		size_t inquiries;
	} rows[] = {
		// "E3" at 38400: asked once more at that speed.
		{ "E3 again", "E3", FAST_LINE, true, 2 },
		// "E17" ends the detection.
		{ "E17", "XQ|E17", 0x202403, false, 2 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		camera c("K30910-22C", "", r.grabspec);
		c.sim().add_script("?CAI T", r.script);
		std::unique_ptr<viewtavo> view = c.detect();
		EXPECT_EQ(view != nullptr, r.view);
		const std::vector<std::string> texts = c.sim().texts();
		EXPECT_GE((size_t)std::count(texts.begin(), texts.end(), "?CAI T"), r.inquiries);
	}
}

TEST(tavodetect, a_silent_line_gives_no_view)
{
	camera c("K30910-22C", "serial.silent.baud 9600\n", 0x202403);
	EXPECT_FALSE(c.detect());
}

// The model is asked on up to 16 serial ports: a camera on the 16th is
// found there, one on a 17th port is not looked for.
TEST(tavodetect, up_to_sixteen_ports_are_asked)
{
	struct row {
		int ports, cameraport;
		bool view;
		int lastasked;
	} const rows[] = {
		{ 2, 1, true, 1 },
		{ 16, 15, true, 15 },
		{ 17, 16, false, 15 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.cameraport);
		camera c("K30910-22C", "", 0x202403);
		c.grabber->ports = r.ports;
		c.grabber->cameraport = r.cameraport;
		std::unique_ptr<viewtavo> view = c.detect();
		EXPECT_EQ(r.view, view != nullptr);
		ASSERT_FALSE(c.grabber->portsasked.empty());
		EXPECT_EQ(r.lastasked, *std::max_element(c.grabber->portsasked.begin(), c.grabber->portsasked.end()));
		if (view) {
			EXPECT_STREQ("K30910-22C", view->get_model_name());
			EXPECT_EQ(r.cameraport, c.grabber->portindex);
		}
	}
}

TEST(tavodetect, registry_replacements)
{
	{
		// One character is ignored; two replace the model text.
		camera c("K30910-22C", "", FAST_LINE);
		c.section("CAMERA\\K30910-22C", "fake.model X\nfake.cameraversion 9\n");
		std::unique_ptr<viewtavo> view = c.detect();
		ASSERT_TRUE(view);
		EXPECT_STREQ(view->get_model_name(), "K30910-22C");
	}
	{
		camera c("K30910-22C", "", FAST_LINE);
		c.section("CAMERA\\K30910-22C", "fake.model K30910-22C-52\n");
		std::unique_ptr<viewtavo> view = c.detect();
		ASSERT_TRUE(view);
		EXPECT_STREQ(view->get_model_name(), "K30910-22C-52");
	}
	{
		// The registered texts go out before the view is made.
		camera c("K30910-22C", "", FAST_LINE);
		c.section("CAMERA\\K30910-22C", "command.preopen ACN;ATN;\n");
		ASSERT_TRUE(c.detect());
		const std::vector<std::string> texts = c.sim().texts();
		EXPECT_NE(std::find(texts.begin(), texts.end(), "ACN"), texts.end());
		EXPECT_NE(std::find(texts.begin(), texts.end(), "ATN"), texts.end());
	}
}

TEST(tavodetect, models_classified_again_from_their_org_answer)
{
	camera c("", "", 0x202403);
	ASSERT_EQ(c.sim().load_text("model K7629-533\nversion 1.00\nvalue ORG K7629-511\n"), "");
	std::unique_ptr<viewtavo> view = c.detect();
	ASSERT_TRUE(view);
	EXPECT_EQ(view->get_tavocmd().cameramodel, 73);

	camera noorg("", "", 0x202403);
	ASSERT_EQ(noorg.sim().load_text("model K7629-533\nversion 1.00\n"), "");
	EXPECT_FALSE(noorg.detect());
}

TEST(tavodetect, cameras_that_get_no_view)
{
	{
		// The two-port camera: classified, then nothing on its ports.
		camera c("K7495-900", "", 0x202403);
		EXPECT_FALSE(c.detect());
		for (const tavosim::line &l : c.sim().transcript())
			EXPECT_EQ(l.port, "") << l.text;
	}
	{
		// A line in selector mode without a second grabber.
		camera c("K4199-95-12HR", "grabber.selectormode 1\n", 0x202403);
		EXPECT_FALSE(c.detect());
		EXPECT_TRUE(c.sim().texts().empty());
	}
}

TEST(tavodetect, a_grabber_that_knows_the_camera_is_not_asked)
{
	camera c("K30910-22C", "camera.model K30910-22C\ncamera.version 2.99\n", FAST_LINE);
	std::unique_ptr<viewtavo> view = c.detect();
	ASSERT_TRUE(view);
	const std::vector<std::string> texts = c.sim().texts();
	EXPECT_EQ(std::find(texts.begin(), texts.end(), "?CAI T"), texts.end());
	EXPECT_EQ(std::find(texts.begin(), texts.end(), "?VER"), texts.end());
}

TEST(tavodetect, a_second_port_model_takes_version_0000)
{
	camera c("", "grabber.legacymodule 0\n", 0x202403);
	ASSERT_EQ(c.sim().load_text("model K7495-900#2\nversion 1.00\n"), "");
	qRegistry reg(c.conf.c_str(), 0);
	VIEWSTRINGINFO info = {};
	inquire_cameramodel_tavo(reg, c.grabber.get(), info, "");
	const std::vector<std::string> texts = c.sim().texts();
	EXPECT_EQ(std::find(texts.begin(), texts.end(), "?VER"), texts.end());
}

TEST(tavodetect, regoptions)
{
	camera c("", "disable.38400bps 1\ndisable.property2 1\n");
	qRegistry reg(c.conf.c_str(), 0);
	const int o = get_tavo_regoption(reg, nullptr);
	EXPECT_EQ(o & 0x3, 1);
	EXPECT_EQ(o & 0x8, 0x8);
}

} // namespace

namespace {

// A plain serial port whose camera answers from a list of pieces (or, with
// `endless`, with "A" characters for ever, never a carriage return).
class pieceport : public portbase3
{
public:
	std::vector<std::string> pieces;
	bool endless = false;
	std::vector<std::string> sent;
	std::vector<std::string> modes;
	int reads = 0;

	const char *get_name() override { return "PIECES"; }
	int setupA(const char *mode) override
	{
		modes.push_back(mode);
		return 1;
	}
	int open() override { return 1; }
	int close() override { return 1; }
	int send(const char *data, int len) override
	{
		sent.push_back(std::string(data, (size_t)len));
		return len;
	}
	int recv(char *buffer, int len) override
	{
		reads++;
		if (endless) {
			memset(buffer, 'A', (size_t)len);
			return len;
		}
		if (pieces.empty() || len <= 0)
			return 0;
		std::string p = pieces.front();
		pieces.erase(pieces.begin());
		const int n = (int)p.size() < len ? (int)p.size() : len;
		memcpy(buffer, p.data(), (size_t)n);
		return n;
	}
	int wait_recv() override { return 1; }
	int cancel_recv() override { return 1; }
};

TEST(tavoport, the_port_read_stays_in_its_buffer)
{
	char reply[16];
	pieceport endless;
	endless.endless = true;
	EXPECT_EQ(sendrecv(&endless, 100, reply, sizeof(reply), "?CAI T\r"), 1);
	EXPECT_EQ(strlen(reply), 15u);
	EXPECT_LE(endless.reads, 2);

	pieceport pieces;
	pieces.pieces = { "CAI", " T K30910-22C\r" };
	char model[128];
	EXPECT_EQ(sendrecv(&pieces, 100, model, sizeof(model), "?CAI T\r"), 1);
	EXPECT_STREQ(model, "CAI T K30910-22C\r");

	pieceport silent;
	EXPECT_EQ(sendrecv(&silent, 100, reply, sizeof(reply), "?CAI T\r"), 0);
}

TEST(tavoport, the_port_inquiry)
{
	pieceport port;
	port.pieces = { "E3\r", "CAI T K30910-22C\r" };
	char model[128] = {};
	EXPECT_EQ(open_port_if_necessary(&port, model, 0, 0x3, 0), 1);
	EXPECT_STREQ(model, "K30910-22C");
	EXPECT_EQ(port.modes.front(), "384,n,8,1");
}

} // namespace
