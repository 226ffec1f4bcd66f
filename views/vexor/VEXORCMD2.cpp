/*
 * VEXOR2_COMMAND: construction from the command table, the set-up dispatch
 * by model number, exchange time-outs, model and state predicates, binning,
 * the stream type and the output address.
 */
#include "VEXORCMD2.h"

#include <initializer_list>

#include "vexortext.h"

namespace {

// Serves the classes whose constructor takes no buffer size. The three specialisations below pass
// row.size as well; the class named in the slot macro picks the version at compile time.
template <class C>
C *vexorcmd2_make(const VEXORCMD2_SLOTROW &row)
{
	return new C(row.attr, 0, row.mnemonic, "");
}

template <>
cmd2_xnoparam *vexorcmd2_make<cmd2_xnoparam>(const VEXORCMD2_SLOTROW &row)
{
	return new cmd2_xnoparam(row.attr, 0, row.size, row.mnemonic, "");
}

template <>
cmd2_x14inq *vexorcmd2_make<cmd2_x14inq>(const VEXORCMD2_SLOTROW &row)
{
	return new cmd2_x14inq(row.attr, 0, row.size, row.mnemonic, "");
}

template <>
cmd2_xQFn *vexorcmd2_make<cmd2_xQFn>(const VEXORCMD2_SLOTROW &row)
{
	return new cmd2_xQFn(row.attr, 0, row.size, row.mnemonic, "");
}

/* Stream kinds by model: area mode, otherwise; rows end with an empty row. */
struct STREAMKINDROW
{
	// The last row has model 0, which both stops the search in get_streamtype and supplies the
	// kinds for a model without a row of its own.
	CAMERAMODEL model;
	streamtype_value area;
	streamtype_value line;
};

const STREAMKINDROW streamkinds[] = {
	{CAMERAMODEL_K59952_121, 0x0028000C, 0x4028000C},
	{CAMERAMODEL_K59952_321, 0x0028000C, 0x4028000C},
	{CAMERAMODEL_K59952_322, 0x0028000C, 0x4028000C},
	{CAMERAMODEL_K49235, 0x0028000C, 0x4028000C},
	{CAMERAMODEL_K27160_30_50, 0x0028000C, 0x4028000C},
	{CAMERAMODEL_K59952_461B, 0x00803110, 0x40803110},
	{0, 0x00000010, 0x40000010},
};

} // namespace

// timing starts as null because each setup deletes the previous timing object before assigning its
// own.
VEXOR2_COMMAND::VEXOR2_COMMAND()
	: horzpixelcount(0), vertpixelcount(0), pixelwidth(0), pixelheight(0), bitsperchannel(0), maxpixelrate(0), lutwaittimeout(15000),
	  usersetfloor(0), featureflags(0), frameheight_min(0), frameheight_max(0), frameheight_step(0), frameheight_default(0), frameheight(0),
	  channelcount(0), vexortype(0), extratimeout(0), timing(nullptr)
{
// For GM this expands to GM = vexorcmd2_make<cmd2_xlong1>(vexorcmd2_slottable[VEXORCMD2_SLOT_GM]),
// so the data rows must stand in the same order as VEXORCMD2_SLOTS.
#define VEXORCMD2_SLOT_MAKE(member, cls, attr, size, name) member = vexorcmd2_make<cls>(vexorcmd2_slottable[VEXORCMD2_SLOT_##member]);
	VEXORCMD2_SLOTS(VEXORCMD2_SLOT_MAKE)
#undef VEXORCMD2_SLOT_MAKE
	WF->flags |= CMD2_VOLATILE;
	MT1->flags |= CMD2_VOLATILE;
	MT2->flags |= CMD2_VOLATILE;
}

// The object owns its commands and its timing object. Copying is deleted in the header, so two
// objects can't release the same pointers.
VEXOR2_COMMAND::~VEXOR2_COMMAND()
{
	for (int i = 0; i < VEXORCMD2_SLOTCOUNT; i++)
		delete get_command(i);
	delete timing;
}

// The members are separate pointers of different classes, so a generated switch maps the slot
// number to the member. An index outside 0 to 73 gives null.
xcommand2 *VEXOR2_COMMAND::get_command(int i) const
{
	switch (i) {
#define VEXORCMD2_SLOT_CASE(member, cls, attr, size, name) \
	case VEXORCMD2_SLOT_##member: \
		return member;
		VEXORCMD2_SLOTS(VEXORCMD2_SLOT_CASE)
#undef VEXORCMD2_SLOT_CASE
	default:
		return nullptr;
	}
}

int VEXOR2_COMMAND::initial_setup(const char *cai_t, const char *, CAMERAMODEL model, int flags)
{
	vexortype = model;
	switch (model) {
	case CAMERAMODEL_K59952_121:
	case CAMERAMODEL_K59952_321:
	case CAMERAMODEL_K59952_322:
	case CAMERAMODEL_K59952_461B:
		setup_K59952(model);
		break;
	// The V3 value reaches the setup unchanged, since the setup derives usersetfloor and the CM
	// range from it. Afterwards the model is stored as the plain 321, which is the value the
	// stream kind table lists.
	case CAMERAMODEL_K59952_321V3:
		setup_K59952(model);
		vexortype = CAMERAMODEL_K59952_321;
		break;
	case CAMERAMODEL_K49235:
		setup_K49235(cai_t ? cai_t : "");
		break;
	case CAMERAMODEL_K91374:
		setup_K91374();
		break;
	case CAMERAMODEL_K27160_30_50:
		setup_K27160_30_50();
		break;
	case CAMERAMODEL_K4369_JQ98803:
		setup_K4369_JQ98803();
		break;
	default:
		vexortype = 0;
		return 0;
	}
	// Must follow the setup, which writes frameheight: 150 for the K59952 models, 128 for K91374.
	frameheight_default = frameheight;
	// Replaces the bit depth the setup has just written, so it has to come after the switch. The
	// K91374 row carries flags 6, which includes this bit.
	if ((flags & VEXOR2_INQUIRY_CAIBITS) && CAI_I->is_readable())
		bitsperchannel = vexortext_decimal(CAI_I->get_text());
	return 1;
}

// The integer division drops the remainder before the margin of 5 is added: a sum of 250 gives (2
// + 5) * 1000 = 7000, and a null command without extra time gives 5000.
int VEXOR2_COMMAND::get_timeout(const xcommand2 *command) const
{
	int t = command ? command->get_timeout() : 0;
	return ((t + extratimeout) / 100 + 5) * 1000;
}

bool VEXOR2_COMMAND::is_areamode() const
{
	return GM->is_supported() && GM->get_value() == 8;
}

bool VEXOR2_COMMAND::is_multilinesensor() const
{
	return TI->is_supported() || DC->is_supported();
}

bool VEXOR2_COMMAND::is_settable_multilinesensor_activeline() const
{
	return TI->is_supported() && GM->is_supported() && GM->get_value() != 8 && (!DC->is_supported() || DC->get_value() != 3);
}

bool VEXOR2_COMMAND::is_dualenergy() const
{
	return MR2->is_supported() || GT3->is_supported() || BS4->is_supported();
}

// Area mode reports 1 x 1. BG1 holds one factor for both axes, but vert returns to 1 when GM has
// no mode 8: BG1 at 2 with OM at 1 then gives 4 x 1.
void VEXOR2_COMMAND::get_binning(int &horz, int &vert) const
{
	horz = vert = 1;
	if (is_areamode())
		return;
	if (BG1->is_supported()) {
		horz = vert = BG1->get_value();
		if (GM->is_supported() && !GM->is_support(8))
			vert = 1;
	} else if (BG2->is_supported()) {
		horz = BG2->get_value(0);
		vert = BG2->get_value(1);
	} else {
		return;
	}
	if (OM->is_supported() && OM->get_value() == 1)
		horz *= 2;
}

void VEXOR2_COMMAND::get_maxbinning(int &horz, int &vert) const
{
	horz = vert = 1;
	// The factors rise, so the last supported one wins: BG2 with 1, 2 and 4 on both axes ends at 4
	// x 4, and OM support makes it 8 x 4 whatever OM's present value.
	for (int c : {2, 4, 8, 16}) {
		if (BG1->is_supported()) {
			if (BG1->is_support(c))
				horz = vert = c;
		} else if (BG2->is_supported()) {
			if (BG2->is_support(0, c))
				horz = c;
			if (BG2->is_support(1, c))
				vert = c;
		}
	}
	if (OM->is_supported())
		horz *= 2;
}

streamtype VEXOR2_COMMAND::get_streamtype() const
{
	const STREAMKINDROW *row = streamkinds;
	while (row->model && row->model != vexortype)
		row++;
	streamtype_value kind = is_areamode() ? row->area : row->line;
	// With DC at 3 this model takes the area kind of the default row even when GM is in a line
	// mode.
	if (vexortype == CAMERAMODEL_K4369_JQ98803 && DC->is_supported() && DC->get_value() == 3)
		kind = 0x00000010;
	streamtype s;
	s.packedoutput = 0;
	s.shrink = 0;
	s.readoutbidirection = 0;
	s.reserved = 0;
	s.value = kind;
	s.digitalbinning = 0;
	s.binning_horz = 0;
	s.binning_vert = 0;
	s.processemulation = 0;
	return s;
}

// The address is filled in whatever the result; 1 means it fits. A line-mode K59952 sends
// frameheight, held against 65536, while area mode sends all 150 rows.
int VEXOR2_COMMAND::get_output_cameraaddress(CAMERAADDRESS &address) const
{
	bool whole = is_areamode() || (DC->is_supported() && DC->get_value() == 3);
	address.hoffset = 0;
	address.voffset = 0;
	address.width = horzpixelcount;
	address.height = whole ? vertpixelcount : frameheight;
	int limit = is_areamode() ? vertpixelcount : frameheight_max;
	return address.height <= limit && address.hoffset + address.width <= horzpixelcount;
}

void VEXOR2_COMMAND::get_output_cameraaddressunit(CAMERAADDRESSUNIT &unit, int vertunit) const
{
	unit = CAMERAADDRESSUNIT{};
	unit.width = {horzpixelcount, horzpixelcount, 0};
	// The same test as in get_output_cameraaddress, so the height is pinned to vertpixelcount
	// exactly where that method reports the whole sensor.
	if (is_areamode() || (DC->is_supported() && DC->get_value() == 3))
		unit.height = {vertpixelcount, vertpixelcount, 0};
	else
		unit.height = {1, vertunit, 0};
}
