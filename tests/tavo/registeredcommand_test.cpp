// The registered texts of a camera model over the simulated grabber's serial
// line: which texts go out, which model texts never name a section, and the
// line's pieces and faults as the serial exchange sees them.
#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "apitree.h"
#include "grabsim.h"
#include "qRegistry.h"
#include "registeredcommand.h"
#include "viewgrab.h"
#include "viewstringinfo.h"
#include "zeloerr.h"

namespace {

// A camera that records each command and answers from a list of replies
// ("OK\r" when the list is spent).
class recordcam : public serialcam
{
public:
	std::vector<std::string> commands;
	std::vector<serialreply> replies;
	std::string answer(const std::string &) override { return std::string(); }
	serialreply respond(const std::string &command) override
	{
		commands.push_back(command);
		if (replies.empty())
			return serialreply{ 0, { "OK\r" } };
		serialreply r = replies.front();
		replies.erase(replies.begin());
		return r;
	}
	void set_baud(int) override {}
	void set_ccline(int, int) override {}
	void pulse() override {}
};

struct line
{
	zelotest::ApiTree tree{ "regcmd" };
	std::string conf;
	std::unique_ptr<qRegistry> settings;
	std::unique_ptr<grabsim> grabber;
	recordcam camera;

	line()
	{
		conf = tree.writeEtc("modules/grabsim.conf", "serial.recoverytime 0\n");
		settings.reset(new qRegistry(conf.c_str(), 0));
		grabber.reset(new grabsim(settings.get(), 0, tree.etc() + "modules/"));
		grabber->set_serialcam(&camera);
	}
	// The model's section file beside the grabber's settings, as the
	// module's registry names it.
	void section(const std::string &model, const std::string &text)
	{
		tree.writeEtc("modules/grabsim.confCAMERA\\" + model, text);
	}
	int submit(const std::string &model, const char *name = "preopen")
	{
		qRegistry reg(conf.c_str(), 0);
		VIEWSTRINGINFO info = {};
		snprintf(info.model, sizeof(info.model), "%s", model.c_str());
		return submit_registered_command(reg, name, grabber.get(), info, "/1");
	}
};

TEST(registeredcommand, sends_each_text_of_the_list)
{
	struct row {
		const char *value;
		std::vector<std::string> sent;
	} rows[] = {
		{ "AMD;EMD;", { "AMD\r", "EMD\r" } },
		{ "AMD,EMD", { "AM\r", ",EM\r" } },			// the last character separates
		{ "INI;;CAN;", { "INI\r", "\r", "CAN\r" } },		// two separators in a row
		{ "ABC%", { "ABC\r" } },				// a '%' is text, not a format
		{ ";", {} },						// one character: nothing
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.value);
		line l;
		l.section("K30910-22C", std::string("command.preopen ") + r.value + "\ncommand.other X;\n");
		EXPECT_EQ(l.submit("K30910-22C"), 1);
		EXPECT_EQ(l.camera.commands, r.sent);
	}
}

TEST(registeredcommand, texts_are_cut_and_missing_lists_send_nothing)
{
	line l;
	l.section("K7629-124A", "command.preopen " + std::string(140, 'Z') + "|Q|\n");
	EXPECT_EQ(l.submit("K7629-124A"), 1);
	ASSERT_EQ(l.camera.commands.size(), 2u);
	EXPECT_EQ(l.camera.commands[0], std::string(127, 'Z') + "\r");
	EXPECT_EQ(l.camera.commands[1], "Q\r");

	l.camera.commands.clear();
	EXPECT_EQ(l.submit("K7629-124A", "postclose"), 1);
	EXPECT_EQ(l.submit("K4199-95"), 1);
	EXPECT_TRUE(l.camera.commands.empty());
}

TEST(registeredcommand, a_failed_text_is_reported_and_the_rest_still_sent)
{
	line l;
	l.section("K5006", "command.preopen A;B;C;\n");
	l.camera.replies = { serialreply{ 0, { "A\r" } }, serialreply{ ZELOERR_FAILWRITECAMERA, {} },
			     serialreply{ 0, { "C\r" } } };
	EXPECT_EQ(l.submit("K5006"), ZELOERR_FAILWRITECAMERA);
	EXPECT_EQ(l.camera.commands.size(), 3u);
}

// Model texts come from the camera or the settings: only a plain name forms
// a section file, so no text reaches a file outside the registry folder.
TEST(registeredcommand, only_plain_model_texts_name_a_section)
{
	struct row {
		std::string model;
		int section;
	} rows[] = {
		{ "K30910-22C", 1 },
		{ std::string(63, 'K'), 1 },
		{ std::string(64, 'K'), 0 },
		{ "", 0 },
		{ "../K1", 0 },
		{ "K1..2", 0 },
		{ "K1/2", 0 },
		{ "K1\\2", 0 },
		{ "K1\r", 0 },
		{ std::string("K1\x7f", 3), 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.model);
		char section[80];
		EXPECT_EQ(registry_camera_section(section, sizeof(section), r.model.c_str()), r.section);
		EXPECT_EQ(std::string(section), r.section ? "CAMERA\\" + r.model : "");
	}
	char small[10];
	EXPECT_EQ(registry_camera_section(small, sizeof(small), "K30910-22C"), 0);

	// A model text that climbs out of the folder sends nothing even where a
	// file of that name exists.
	line l;
	l.tree.writeEtc("modules/grabsim.confCAMERA\\..\\x.conf", "command.preopen A;\n");
	EXPECT_EQ(l.submit("..\\x"), 1);
	EXPECT_TRUE(l.camera.commands.empty());
}

// The serial exchange over the line's pieces and faults.
TEST(registeredcommand, exchange_reads_pieces_up_to_the_carriage_return)
{
	struct row {
		const char *name;
		serialreply reply;
		int size;
		int result;
		const char *text;
	} rows[] = {
		{ "whole", { 0, { "VER 1.09\r" } }, 64, 8, "VER 1.09" },
		{ "pieces", { 0, { "VE", "R 1.", "09\r" } }, 64, 8, "VER 1.09" },
		{ "no end", { 0, { "VER 1.09" } }, 64, ZELOERR_FAILREADCAMERA, "" },
		{ "silence", { 0, {} }, 64, ZELOERR_FAILREADCAMERA, "" },
		{ "too long", { 0, { std::string(100, 'A') + "\r" } }, 16, 15, "AAAAAAAAAAAAAAA" },
		{ "read fault", { ZELOERR_FAILREADCAMERA, {} }, 64, ZELOERR_FAILREADCAMERA, "" },
		{ "write fault", { ZELOERR_FAILWRITECAMERA, {} }, 64, ZELOERR_FAILWRITECAMERA, "" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		line l;
		l.camera.replies = { r.reply };
		std::vector<char> reply((size_t)r.size, 'x');
		const int got = sendrecvcomm(l.grabber.get(), 0, reply.data(), r.size, "%s\r", "?VER");
		EXPECT_EQ(got, r.result);
		if (got >= 0) {
			EXPECT_STREQ(reply.data(), r.text);
		}
	}
}

} // namespace
