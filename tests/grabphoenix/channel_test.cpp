// A Phoenix channel over the simulated board set: the Phoenix log lines of
// opening, writing, reading and closing, the retry of a write refused while
// the channel is busy, the deferred parameter of one library revision, the
// name tables, the image geometry and grab areas, and which stream types a
// board carries.
#include "phxtest.h"

#include "myPHX_names.h"
#include "pcieinfo_cases.h"

using namespace phxtest;

namespace {

class Channel : public PhoenixTest
{
protected:
	void TearDown() override
	{
		myPHX::reset_table();
		if (m_phxlog.is_valid())
			m_phxlog.finish();
		PhoenixTest::TearDown();
	}

	// The first channel of the boards, open and attached.
	myPHX *open_channel(const std::string &boards)
	{
		EXPECT_EQ(phxsim_load_text(boards.c_str(), IIDC2SIM_CAMERAS), 1) << error();
		snprintf(myPHX::szConfigFile, sizeof(myPHX::szConfigFile), "%s", "/etc/aslphx/tarnoweli_zelo.pcf");
		EXPECT_GE(myPHX::preinitialize(), 1);
		myPHX *ch = &g_myPHX[0];
		EXPECT_EQ(ch->initialize_phoenix(), 1);
		EXPECT_EQ(ch->on_attached(), 1);
		return ch;
	}

	void log_on() { ASSERT_EQ(m_phxlog.start(logpath().c_str(), "%s", "test"), 1); }

	// Whether `expected` occur in this order among the lines.
	static testing::AssertionResult in_order(const std::vector<std::string> &lines,
						 const std::vector<std::string> &expected)
	{
		size_t at = 0;
		for (const std::string &e : expected) {
			while (at < lines.size() && lines[at] != e)
				at++;
			if (at == lines.size()) {
				std::string all;
				for (const std::string &l : lines)
					all += "  " + l;
				return testing::AssertionFailure() << "missing in order: " << e << "log:\n" << all;
			}
			at++;
		}
		return testing::AssertionSuccess();
	}
};

TEST_F(Channel, OpenCloseAndAccessLines)
{
	log_on();
	myPHX *ch = open_channel(clboard(1, "AS-PHX-D24CL-PE1").channel(1).text);
	phxsim_fault(1, 1, PHXSIM_FAULT_GET, PHX_REV_HW, -7, 1);
	uint32_t v = 0;
	EXPECT_EQ(ch->phx_parameterset(PHX_CAM_TYPE, PHX_CAM_AREASCAN_ROI, 0), 1);
	EXPECT_EQ(ch->phx_parameterset(PHX_CAM_HTAP_NUM, 8, PHX_CACHE_FLUSH), 1);
	EXPECT_EQ(ch->phx_parameterset(PHX_ROI_XLENGTH, 0x40, 3), 1);
	EXPECT_EQ(ch->phx_parameterget(PHX_STATUS, &v), 1);
	EXPECT_EQ(ch->phx_parameterget(PHX_REV_HW, &v), 0);
	EXPECT_EQ(ch->phx_parameterget(PHX_ROI_XLENGTH, &v), 1);
	ch->uninitialize_phoenix();

	const std::string path = "/etc/aslphx/tarnoweli_zelo.pcf";
	EXPECT_TRUE(in_order(loglines(), {
		"PHX_IN(\tCreate,\t(&t,\tNULL\t));\r\n",
		"PHX_IN(\tParameterSetPath,\t(t,\tPHX_CONFIG_FILE,\t\"" + path + "\"\t));\r\n",
		"PHX_OUT(\tParameterSetPath,\t(t,\tPHX_CONFIG_FILE,\t\"" + path + "\"\t));\r\n",
		"PHX_IN(\tParameterSet,\t(t,\tPHX_BOARD_VARIANT,\t0x00010000\t));\r\n",
		"PHX_OUT(\tParameterSet,\t(t,\tPHX_BOARD_VARIANT,\t0x00010000\t));\r\n",
		"PHX_IN(\tParameterSet,\t(t,\tPHX_BOARD_NUMBER,\t0x00000001\t));\r\n",
		"PHX_IN(\tParameterSet,\t(t,\tPHX_CHANNEL_NUMBER,\t0x00000100\t));\r\n",
		"PHX_IN(\tParameterSet,\t(t,\tPHX_CONFIG_MODE,\tPHX_CONFIG_MODE+1\t));\r\n",
		"PHX_OUT(\tParameterSet,\t(t,\tPHX_CONFIG_MODE,\tPHX_CONFIG_MODE+1\t));\r\n",
		"PHX_IN(\tOpen,\t(t\t));\r\n",
		"PHX_OUT(\tOpen,\t(t\t));\t\t//\tOK\r\n",
		"//\tParameterGet\t(PHX1A,\t0x00000100\t) = \t0x00000480;\r\n",
		"PHX_IN(\tParameterSet,\t(PHX1A,\tPHX_CAM_TYPE,\tPHX_CAM_TYPE+1\t));\r\n",
		"PHX_OUT(\tParameterSet,\t(PHX1A,\tPHX_CAM_TYPE,\tPHX_CAM_TYPE+1\t));\r\n",
		"PHX_IN(\tParameterSet,\t(PHX1A,\tPHX_CAM_HTAP_NUM|PHX_CACHE_FLUSH,\t0x00000008\t));\r\n",
		"PHX_IN(\tParameterSet,\t(PHX1A,\tPHX_ROI_XLENGTH|PHX_CACHE_FLUSH|PHX_FORCE_REWRITE,\t0x00000040\t));\r\n",
		"//\tParameterGet\t(PHX1A,\tPHX_STATUS\t) = \tPHX_STATUS+1;\r\n",
		"// Failed(\tParameterGet,\t(PHX1A,\tPHX_REV_HW,\t));\t\t//\terror=-7\r\n",
		"//\tParameterGet\t(PHX1A,\tPHX_ROI_XLENGTH\t) = \t0x00000040;\r\n",
		"PHX_IN(\tClose,\t(PHX1A\t));\r\n",
		"PHX_OUT(\tClose,\t(PHX1A\t));\r\n",
		"PHX_IN(\tDestroy,\t(PHX1A\t));\r\n",
		"PHX_OUT(\tDestroy,\t(PHX1A\t));\r\n",
	}));
}

TEST_F(Channel, FailedOpenDestroysItsHandle)
{
	log_on();
	ASSERT_EQ(phxsim_load_text(clboard(1, "AS-PHX-D24CL-PE1").channel(1, "open.status -5\n").text.c_str(), ""), 1);
	EXPECT_EQ(myPHX::preinitialize(), 0);
	EXPECT_EQ(phxsim_handle_count(), 0);
	EXPECT_TRUE(in_order(loglines(), {
		"PHX_OUT(\tOpen,\t(t\t));\t\t//\tret=-5\r\n",
		"PHX_IN(\tDestroy,\t(PHX1A\t));\r\n",
		"PHX_OUT(\tDestroy,\t(PHX1A\t));\r\n",
	}));
}

// Status 22 is retried whenever the channel reads idle, for 100 ms.
TEST_F(Channel, BusyWriteIsRetriedFor100ms)
{
	log_on();
	myPHX *ch = open_channel(clboard(1, "AS-PHX-D24CL-PE1").channel(1).text);
	phxsim_fault(1, 1, PHXSIM_FAULT_BUSY, 0, 0, -1);
	const uint32_t before = clock.now;
	EXPECT_EQ(ch->phx_parameterset(PHX_CAM_HTAP_NUM, 8, 0), 0);
	EXPECT_GE(clock.now - before, 100u);
	EXPECT_LT(clock.now - before, 110u);
	EXPECT_TRUE(param(PHX_CAM_HTAP_NUM) != 8);

	// Busy for three status reads: the write after them succeeds.
	phxsim_fault(1, 1, PHXSIM_FAULT_BUSY, 0, 0, 3);
	EXPECT_EQ(ch->phx_parameterset(PHX_CAM_HTAP_NUM, 8, 0), 1);
	EXPECT_EQ(param(PHX_CAM_HTAP_NUM), 8u);

	EXPECT_TRUE(in_order(loglines(), {
		"PHX_OUT(\tParameterSet,\t(PHX1A,\tPHX_CAM_HTAP_NUM,\t0x00000008\t));\t// ret=22\r\n",
		"//\tParameterGet\t(PHX1A,\tPHX_STATUS\t) = \tPHX_STATUS+2;\r\n",
		"PHX_Failed(\tParameterSet,\t(PHX1A,\tPHX_CAM_HTAP_NUM,\t0x00000008\t));\t\t//\terror=22\r\n",
		"PHX_OUT(\tParameterSet,\t(PHX1A,\tPHX_CAM_HTAP_NUM,\t0x00000008\t));\r\n",
	}));
}

// Library revisions 0x064004 to 0x064006 defer the control-line word: a
// write without flush is dropped; with flush the last other write goes out
// again with flush.
TEST_F(Channel, DeferredControlLineWord)
{
	myPHX *ch = open_channel(clboard(1, "AS-PHX-D24CL-PE1", 0x020000, 0x064004).channel(1).text);
	phxsim_clear_calls();
	EXPECT_EQ(ch->phx_parameterset(PHX_IO_CCIO, 0x01000001, 0), 1);
	EXPECT_TRUE(writes(PHX_IO_CCIO).empty());
	EXPECT_EQ(ch->phx_parameterset(PHX_CAM_HTAP_NUM, 2, 0), 1);
	EXPECT_EQ(ch->phx_parameterset(PHX_IO_CCIO, 0x01000001, PHX_CACHE_FLUSH), 1);
	const std::vector<phxsim_call> sets = calls("ParameterSet");
	ASSERT_EQ(sets.size(), 2u);
	EXPECT_EQ(sets[1].what, (uint32_t)(PHX_CAM_HTAP_NUM | PHX_CACHE_FLUSH));
	EXPECT_TRUE(writes(PHX_IO_CCIO).empty());

	// Another revision writes it.
	myPHX::reset_table();
	ch = open_channel(clboard(1, "AS-PHX-D24CL-PE1", 0x020000, 0x064007).channel(1).text);
	EXPECT_EQ(ch->phx_parameterset(PHX_IO_CCIO, 0x01000001, 0), 1);
	EXPECT_EQ(writes(PHX_IO_CCIO), std::vector<uint32_t>{ 0x01000001u });
}

// Names of ids no table holds are formatted into the caller's room, so one
// call's text is not another's.
TEST_F(Channel, NameTextsAreTheCallers)
{
	phxname a, b;
	const char *first = etParam2text(0x00ABCD00, a);
	const char *second = etParam2text(0x00ABCE00, b);
	EXPECT_STREQ(first, "0x00abcd00");
	EXPECT_STREQ(second, "0x00abce00");
	EXPECT_STREQ(etParam2text(PHX_CAM_TYPE | PHX_CACHE_FLUSH, a), "PHX_CAM_TYPE");
	EXPECT_STREQ(etAcq2text((uint32_t)PHX_EXPOSE, a), "PHX_EXPOSE");
	EXPECT_STREQ(etBufferParam2text(PHX_BUFFER_TIMESTAMP_ADDR, a), "PHX_BUFFER_TIMESTAMP_ADDR");
	EXPECT_STREQ(etOption2text(3, a), "|PHX_CACHE_FLUSH|PHX_FORCE_REWRITE");
	EXPECT_STREQ(etOption2text(4, a), "0x00000004");
}

TEST_F(Channel, PortAndEntryNames)
{
	const std::string boards =
		clboard(1, "AS-PHX-D48CL-PE1").channel(1).channel(2).text +
		clboard(2, "AS-PHX-D24CL-PE1").channel(1, "port ttyPHX9\n").text;
	ASSERT_EQ(phxsim_load_text(boards.c_str(), ""), 1);
	ASSERT_EQ(myPHX::preinitialize(), 3);
	char text[32];
	const struct {
		int index;
		const char *port;
		const char *entry;
		const char *identifier;
	} cases[] = {
		{ 0, "PHX2", "01", "PHX1A" },
		{ 1, "PHX2B", "01B", "PHX1B" },
		{ 2, "ttyPHX9", "02", "PHX2A" },
	};
	for (const auto &c : cases) {
		myPHX *ch = myPHX::get_handle(c.index);
		ASSERT_NE(ch, nullptr);
		ch->getportname(text, sizeof(text));
		EXPECT_STREQ(text, c.port);
		ch->getregentry(text, sizeof(text));
		EXPECT_STREQ(text, c.entry);
		EXPECT_STREQ(ch->get_identifier(), c.identifier);
	}
	EXPECT_EQ(myPHX::get_handle(3), nullptr);
	EXPECT_EQ(myPHX::get_handle(-1), nullptr);
}

TEST_F(Channel, BoardFactsAndRevisionText)
{
	myPHX *ch = open_channel(boardtext(1, "Model=AS-FBD-1XCLD-2PE4%0A", 0x480, 0x020B00, 0x070600, 0x020B00,
					   "1xCLD: Dual Base")
					 .channel(1)
					 .text);
	EXPECT_STREQ(ch->get_modelname(), "AS-FBD-1XCLD-2PE4");
	EXPECT_EQ(ch->get_countofchannel(), 2);
	EXPECT_EQ(ch->query_support_inputtype(0xFFFF), 3);
	EXPECT_EQ(ch->is_support_dual_2stream(), 1);
	EXPECT_EQ(ch->is_support_timestamp(), 1);
	EXPECT_EQ(ch->is_triggerpolarity_negonly(), 1);
	EXPECT_EQ(ch->is_support_outputdata_orientation_mirror(), 0);
	// A FireBird Camera Link board of a newer library: 16 pixels (one tap:
	// not doubled).
	EXPECT_EQ(ch->get_dst_hsize_unit(), 16);
	EXPECT_STREQ(ch->get_fgdevice_properties(),
		     "ASL_REVHW=2.b.0,ASL_REVSW=7.6.0,ASL_REVFWLIB=2.b.0,ASL_PCIEINFOLINK=PCIe2 x4");
	// The line trigger timer is fixed at 1000 us.
	EXPECT_EQ(param(PHX_LINETRIG_TIMER_PERIOD), 1000u);

	// Firmware 2.10 stamps no frames.
	myPHX::reset_table();
	ch = open_channel(boardtext(1, "Model=AS-FBD-1XCLD-2PE4%0A", 0x480, 0x020A00, 0x070600, 0x020A00, "1xCLD: Single Deca")
				  .channel(1)
				  .text);
	EXPECT_EQ(ch->is_support_timestamp(), 0);
	EXPECT_EQ(ch->query_support_inputtype(0xFFFF), 0x1D);

	// "VARIANT=PCI32" in any case of letters makes the width unit 2; a PCI
	// Express board's is 4.
	myPHX::reset_table();
	ch = open_channel(boardtext(1, "Model=AS-PHX-D24CL-PE1%0Avariant=pci32%0A", 0x480, 0x020000, 0x055811, 0x020000)
				  .channel(1)
				  .text);
	EXPECT_EQ(ch->get_dst_hsize_unit(), 2);
	myPHX::reset_table();
	ch = open_channel(clboard(1, "AS-PHX-D24CL-PE1").channel(1).text);
	EXPECT_EQ(ch->get_dst_hsize_unit(), 4);

	// A board of no table row attaches with the table's facts at 0: no
	// channel beyond its first (the second offered is not opened) and no
	// width unit.
	myPHX::reset_table();
	ch = open_channel(clboard(1, "AS-PHX-X99-PE1").channel(1).channel(2).text);
	EXPECT_EQ(g_n_myPHX, 1);
	EXPECT_EQ(ch->get_countofchannel(), 0);
	EXPECT_EQ(ch->query_support_inputtype(0xFFFF), 0);
	EXPECT_EQ(ch->get_dst_hsize_unit(), 0);
	EXPECT_STREQ(ch->get_modelname(), "AS-PHX-X99-PE1");
}

// The library's board and channel selection: a board by PHX_BOARDn or by
// its other name PHX_BOARD_NUMBER_n, a channel by PHX_CHANNEL_NUMBER_n, and
// a configuration load's word of a board id and a channel (PHX_CHANNEL_A,
// PHX_CHANNEL_B or a channel number) with the mode bits ored in; the
// channel opened answers its board and channel number as selected.
TEST_F(Channel, BoardAndChannelSelectionWords)
{
	const std::string boards = clboard(1, "AS-PHX-D48CL-PE1").channel(1).channel(2).text +
				   clboard(3, "AS-PHX-D48CL-PE1").channel(1).channel(2).text;
	ASSERT_EQ(phxsim_load_text(boards.c_str(), IIDC2SIM_CAMERAS), 1) << error();
	const struct {
		const char *name;
		bool load;
		uint32_t board, channel; // PHX_BOARD_NUMBER and PHX_CHANNEL_NUMBER, or the load's word
		int number, position;
	} cases[] = {
		{ "PHX_BOARD3, channel 2", false, PHX_BOARD3, PHX_CHANNEL_NUMBER_2, 3, 2 },
		{ "PHX_BOARD_NUMBER_3, channel 1", false, PHX_BOARD_NUMBER_3, PHX_CHANNEL_NUMBER_1, 3, 1 },
		{ "PHX_BOARD_NUMBER_1, channel 2", false, PHX_BOARD_NUMBER_1, PHX_CHANNEL_NUMBER_2, 1, 2 },
		{ "load: board id, channel B, mode bits", true,
		  PHX_BOARD3 | PHX_CHANNEL_B | PHX_DIGITAL | PHX_NO_RECONFIGURE, 0, 3, 2 },
		{ "load: board id, channel A, mode bits", true,
		  PHX_BOARD1 | PHX_CHANNEL_A | PHX_DIGITAL | PHX_NO_RECONFIGURE, 0, 1, 1 },
		{ "load: board and channel numbers", true, PHX_BOARD_NUMBER_3 | PHX_CHANNEL_NUMBER_1, 0, 3, 1 },
	};
	const uint32_t channels[] = { PHX_CHANNEL_NUMBER_1, PHX_CHANNEL_NUMBER_2 };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		tHandle h = nullptr;
		if (c.load) {
			ASSERT_EQ(PHX_CameraConfigLoad(&h, "/etc/aslphx/tarnoweli_zelo.pcf", c.board, nullptr), PHX_OK);
		} else {
			ASSERT_EQ(PHX_Create(&h, nullptr), PHX_OK);
			uint32_t variant = PHX_DIGITAL, board = c.board, channel = c.channel;
			ASSERT_EQ(PHX_ParameterSet(h, PHX_BOARD_VARIANT, &variant), PHX_OK);
			ASSERT_EQ(PHX_ParameterSet(h, PHX_BOARD_NUMBER, &board), PHX_OK);
			ASSERT_EQ(PHX_ParameterSet(h, PHX_CHANNEL_NUMBER, &channel), PHX_OK);
			ASSERT_EQ(PHX_Open(h), PHX_OK);
		}
		uint32_t board = 0, channel = 0;
		EXPECT_EQ(PHX_ParameterGet(h, PHX_BOARD_NUMBER, &board), PHX_OK);
		EXPECT_EQ(PHX_ParameterGet(h, PHX_CHANNEL_NUMBER, &channel), PHX_OK);
		EXPECT_EQ(board & 7, (uint32_t)c.number);
		EXPECT_EQ(channel, channels[c.position - 1]);
		if (c.load) {
			EXPECT_EQ(PHX_CameraRelease(&h), PHX_OK);
		} else {
			EXPECT_EQ(PHX_Close(&h), PHX_OK);
			EXPECT_EQ(PHX_Destroy(&h), PHX_OK);
		}
	}
}

// The board's PCIe link word in the revision text: each raw word reads as
// the text of its generation and width fields.
TEST_F(Channel, RevisionTextOfEachLinkWord)
{
	const std::string line = "pcie 0x0E\n";
	for (int i = 0; pcieinfo_cases[i].text; i++) {
		const pcieinfo_case &c = pcieinfo_cases[i];
		SCOPED_TRACE(testing::Message() << "0x" << std::hex << c.word);
		myPHX::reset_table();
		std::string board = boardtext(1, "Model=AS-PHX-D24CL-PE1%0A", 0x480, 0x020000, 0x055811, 0x020000).channel(1).text;
		const size_t at = board.find(line);
		ASSERT_NE(at, std::string::npos);
		char word[32];
		snprintf(word, sizeof(word), "pcie 0x%X\n", c.word);
		board.replace(at, line.size(), word);
		myPHX *ch = open_channel(board);
		ASSERT_NE(ch, nullptr);
		EXPECT_EQ(std::string(ch->get_fgdevice_properties()),
			  std::string("ASL_REVHW=2.0.0,ASL_REVSW=5.58.11,ASL_REVFWLIB=2.0.0,ASL_PCIEINFOLINK=") + c.text);
	}
}

// The geometry of a 12-bit packed mono stream on a CoaXPress board, as the
// buffer preparation applies it.
TEST_F(Channel, PackedTwelveBitsOnCoaXPress)
{
	boardtext b = cxpboard(1, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B);
	ASSERT_EQ(start(b.channel(1, cxpchannel(1)).text), 1);
	grabber_phoenix *g = grabber(0);
	ASSERT_EQ(g->open(), 1);
	ASSERT_EQ(g->set_streamtype(streamtype(0x300C)), 1);
	GRABAREA area = {};
	area.width = 64;
	area.height = 8;
	area.st = streamtype(0x300C);
	ASSERT_EQ(g->allocbuffer(area, 3, nullptr), 1);
	EXPECT_EQ(param(PHX_DST_FORMAT), (uint32_t)PHX_DST_FORMAT_Y12_PACKED);
	EXPECT_EQ(param(PHX_BUF_DST_XLENGTH), 96u);
	EXPECT_EQ(param(PHX_CAM_SRC_DEPTH), 12u);
	g->releasebuffer();
	g->close(1);
}

// update_imagegeometry over a table of stream types and boards.
TEST_F(Channel, GeometryRecords)
{
	const std::string cl = clboard(1, "AS-PHX-D48CL-PE1").channel(1).channel(2).text;
	boardtext cxp = cxpboard(2, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B);
	ASSERT_EQ(start(cl + cxp.channel(1, cxpchannel(1)).text), 1);
	ASSERT_EQ(module->get_grabbercount(), 3);
	grabber_phoenix *clg = grabber(0);
	grabber_phoenix *cxg = grabber(2);
	const struct {
		grabber_phoenix *g;
		uint32_t st;
		int width;
		int selector, depth, colour, taps, htaptype, htapdir, rowbytes, activex;
	} cases[] = {
		// 16-bit mono over Camera Link: Y16.
		{ clg, 16, 64, 2, 16, 1, 1, 1, 0, 128, 64 },
		// 12-bit packed over CoaXPress: Y12 packed, 1.5 bytes a pixel.
		{ cxg, 0x300C, 64, 9, 12, 1, 1, 1, 0, 96, 64 },
		// 12 bits unpacked over CoaXPress: Y16 with depth 16.
		{ cxg, 0x20C, 64, 2, 16, 1, 1, 1, 0, 128, 64 },
		// 16-bit RGB (size code 3): BGR24 selector 5, three colours.
		{ clg, 0x8310, 10, 5, 16, 3, 1, 1, 0, 60, 10 },
		// Two taps of kind 0x24 converge.
		{ clg, 0x240008, 64, 0, 8, 1, 2, 0, 1, 64, 64 },
		// Eight-bit mono of width 20 over CoaXPress: 64 pixels at least.
		{ cxg, 8, 20, 0, 8, 1, 1, 1, 0, 64, 64 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.st);
		c.g->set_streamtype(streamtype((streamtype_value)c.st));
		c.g->m_width = c.width;
		c.g->m_height = 4;
		c.g->m_left = c.g->m_top = 0;
		c.g->m_extrapixels = 0;
		imagegeometry g;
		c.g->update_imagegeometry(g);
		EXPECT_EQ(g.dstselector, c.selector);
		EXPECT_EQ(g.srcdepth, c.depth);
		EXPECT_EQ(g.colorsource, c.colour);
		EXPECT_EQ(g.htaps, c.taps);
		EXPECT_EQ(g.htaptype, c.htaptype);
		EXPECT_EQ(g.htapdir, c.htapdir);
		EXPECT_EQ(g.dstrowbytes, c.rowbytes);
		EXPECT_EQ(g.activexlength, c.activex);
		EXPECT_EQ(g.dstrows, 4);
	}
}

TEST_F(Channel, GrabAreaExtraPixelsAndUnits)
{
	boardtext cxp = cxpboard(1, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B);
	ASSERT_EQ(start(cxp.channel(1, cxpchannel(1)).text), 1);
	grabber_phoenix *g = grabber(0);
	g->set_streamtype(streamtype(16));
	GRABAREA area = {};
	area.width = 100;
	area.word16 = 7;
	ASSERT_EQ(g->inquiry_grabarea(area), 1);
	EXPECT_EQ(area.extrapixels, 28);
	EXPECT_EQ(area.word16, 0);
	area.width = 128;
	g->inquiry_grabarea(area);
	EXPECT_EQ(area.extrapixels, 0);

	// The smallest width of a stream packet: 8-bit mono needs 64 pixels;
	// the 0xD000 format gives no packet divisor and so no such minimum.
	const struct {
		uint32_t st;
		int min;
	} cases[] = {
		{ 0x0008, 64 },
		{ 0x0010, 32 },
		{ 0xD208, 0 },
		{ 0xD00B, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.st);
		GRABAREAUNIT u = {};
		u.hsize_max = 2048;
		u.vsize_max = 2048;
		u.st = streamtype((streamtype_value)c.st);
		ASSERT_EQ(g->inquiry_grabareaunit(u), 1);
		EXPECT_EQ(u.hsize_min, c.min);
		EXPECT_EQ(u.hpos_step, 0);
		EXPECT_EQ(u.vpos_step, 0);
	}

	GRABLINEUNIT lu = {};
	lu.rowbytes = 4096;
	g->inquiry_grablineunit(lu);
	EXPECT_EQ(lu.max, 0x3F00000 / 4096);
}

TEST_F(Channel, StreamTypesTheBoardsCarry)
{
	const std::string boards = clboard(1, "AS-PHX-D24CL-PE1").channel(1).text +
				   clboard(2, "AS-PHX-D48CL-PE1").channel(1).text;
	ASSERT_EQ(phxsim_load_text(boards.c_str(), ""), 1);
	ASSERT_EQ(myPHX::preinitialize(), 2);
	myPHX *one = &g_myPHX[0];
	myPHX *two = &g_myPHX[1];
	const struct {
		myPHX *ch;
		uint32_t st;
		int carried;
	} cases[] = {
		{ one, 0x000008, 1 },	// one tap, 8 bits
		{ one, 0x000018, 1 },	// one tap, 24 bits
		{ one, 0x000019, 0 },
		{ one, 0x200008, 1 },	// two taps of 8 bits: the board's allowance
		{ one, 0x20000C, 1 },
		{ one, 0x20000E, 0 },
		{ one, 0x40000C, 0 },	// four taps on one channel
		{ two, 0x40000C, 1 },
		{ two, 0x400010, 0 },
		{ two, 0x200018, 1 },
		{ two, 0x800008, 0 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.ch->support_streamtype(streamtype((streamtype_value)c.st)), c.carried) << std::hex << c.st;
}

} // namespace
