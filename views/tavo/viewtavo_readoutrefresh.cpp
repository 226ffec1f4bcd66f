/*
 * The readout-area group's refresh: the binning factors the camera and the
 * grabber can both carry, the independent binning and multi-line choices
 * of the sensor modes, when the sub-array may be switched on, the shifted
 * ROI, and the values the camera's commands give. It only reads the
 * command set; nothing is sent.
 */
#include "viewtavo.h"

#include <vector>

#include "properties.h"
#include "property.h"
#include "tavoproperty.h"

using namespace tavoproperty;

namespace {

enum : int {
	ATTR_READONLY = 0x10000,
	ATTR_FIXED = 0x210000,
	ATTR_CHOOSABLE = 0x230000,
	ATTR_UNEVEN = 0x630000,		// choosable, steps not uniform
	ATTR_DATASTREAM = 0x200000,
	ATTR2_MULTILINE_COUNT = 0x10000000,
	ATTR2_MULTILINE_FIRST = 0x8000000,
	ATTR2_MULTILINE_NEXT = 0x4000000,
};

/* Words of the grabber kind record the binning factors must meet. */
enum : int {
	GRABSPEC_MINFRAMEBYTES = 4,	// the least bytes of a frame
	GRABSPEC_MINWIDTH = 10,		// the least line width per tap, pixels
	GRABSPEC_WIDTHALIGNMENT = 11,	// line widths a multiple of this (0: any)
};

enum : int {
	SENSORMODE_AREA = 1,
	SENSORMODE_TDI = 4,
	MULTILINE_REGIONS = 512,
	MULTILINE_VPOS = 0x450000,	// region n's top and height: + 16 n
	MULTILINE_VSIZE = 0x460000,
};

/* The tap kinds of the stream word whose primary buffer takes whole lines
 * only, with their tap counts. */
int taps_of_kind(uint32_t kind)
{
	switch (kind) {
	case 0x200000:
	case 0x240000:
	case 0x280000:
	case 0x2C0000:
		return 2;
	case 0x400000:
	case 0x480000:
		return 4;
	case 0x800000:
	case 0x880000:
		return 8;
	case 0xA00000:
		return 10;
	// 0 stands for a kind without the whole-line rule; the refresh below tests for taps above 0 to
	// decide whether that rule applies.
	default:
		return 0;
	}
}

/* A copy takes the property's attributes and value but stays the copy it
 * is: its slot index, view information and view independence. */
void copy_into_viewcopy(zelo_property *copy, const zelo_property *p)
{
	if (copy == nullptr || p == nullptr || copy == p)
		return;
	// These are read before copy_attributes because that call takes over the source's attributes.
	// The HASVIEW bit is then cleared and handed back through set_multiprop_viewinfo, so the copy
	// ends with its own bit and not the source's.
	const int index = copy->get_multiprop_index();
	const int info = copy->get_multiprop_viewinfo();
	const uint32_t hasview = copy->get_attribute() & ZPROP_ATTR_HASVIEW;
	const int independent = copy->is_multiprop_viewindependent();
	copy->copy_attributes(p, 1);
	copy->set_multiprop_index(index);
	copy->remove_attribute(ZPROP_ATTR_HASVIEW);
	copy->set_multiprop_viewinfo(info, hasview != 0);
	copy->set_multiprop_viewindependent(independent);
}

// Sets attributes and choices in one go and accepts a null property, so callers can pass the
// result of work_property unchecked. Only a writable property is made ready-locked.
void modes(zelo_property *p, int attribute, std::vector<int> list)
{
	if (p == nullptr)
		return;
	p->set_attribute(attribute);
	if (attribute & ZPROP_ATTR_WRITABLE)
		p->set_attribute_readylocked();
	p->support_modearray(list.data(), (int)list.size());
}

} // namespace

// Finds the slot of one element of a property array: the family whose first id matches gives the
// first slot, and the index is added. An unknown family, an index outside the family's count or a
// slot outside the table gives null, so callers must test the result.
zelo_property *viewtavo::array_property(int firstid, int index)
{
	for (const PROPERTYARRAYDEF *family = propertyarrays; family->format != nullptr; family++) {
		if (family->firstid != firstid)
			continue;
		const int slot = family->firstslot + index;
		if (index < 0 || index >= family->count || slot < 0 || slot >= VIEWBASE_PROPERTYSLOTS)
			return nullptr;
		return m_workprop[slot];
	}
	return nullptr;
}

// Keeps the factors whose binned frame the grabber can carry, in their given order. The two tap
// counts let a caller demand more of the unbinned frame than of the others. The result can be
// empty when nothing fits.
array_long viewtavo::filter_binning_factors(const array_long &factors, int taps_for_one, int taps_other)
{
	TAVO_COMMAND &t = tavocmd;
	const long long minwidth = m_grabspec.word[GRABSPEC_MINWIDTH];
	const long long minframe = m_grabspec.word[GRABSPEC_MINFRAMEBYTES];
	const long long alignment = m_grabspec.word[GRABSPEC_WIDTHALIGNMENT];
	const bool singletap = t.singletap && t.TNS.is_readable() && t.TNS.get_value() == 1;
	array_long offered;
	for (int i = 0; i < factors.count(); i++) {
		const int b = factors[i];
		if (b <= 0)
			continue;
		const int taps = b == 1 ? taps_for_one : taps_other;
		long long w = t.sensorwidth / b;
		// The binned width is rounded up to the camera's horizontal unit: 2048 / 3 is 682, which
		// becomes 684 with a unit of 4. The limits below are tested on that rounded width.
		if (t.horzunit > 0)
			w = (w + t.horzunit - 1) / t.horzunit * t.horzunit;
		const long long h = t.get_sensor_height() / b;
		// The line must hold the least width for each tap, and the frame, at two bytes a pixel,
		// must reach the least frame size. Factor 4 on 2048 x 2048 gives 512 x 512 and 524288
		// bytes; with two taps of at least 300 pixels it fails, since 600 is more than 512.
		// Alignment matters from two taps on, and single-tap readout leaves only factor 1.
		const bool fits = taps * minwidth <= w && minframe <= 2 * w * h &&
				  !(taps >= 2 && alignment > 0 && w % alignment != 0) && !(singletap && b != 1);
		if (fits)
			offered.append(b);
	}
	return offered;
}

// Works out the choices of the common binning. The first matching branch wins: model rules come
// before the general ones, which go by the letters and commands the camera supports. It returns 0
// only when SPX is supported but gives neither a list nor a range, and the caller then stops its
// refresh.
int viewtavo::update_readoutarea_binning()
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *binning = work_property(ZELO_IDPROP_BINNING);
	if (binning == nullptr)
		return 1;
	const int model = t.cameramodel;
	const int sensormode = get_sensormode();
	const array_long *spxlist = t.SPX.get_support_array();
	int32_t lo = 0, hi = 0, step = 0;
	const bool spxrange = t.SPX.get_support_range(lo, hi, step) != 0;
	/* SPX's own attributes, data-stream and ready-locked. */
	auto like_spx = [&]() {
		translate_attributes(binning, &t.SPX);
		binning->add_attribute(ATTR_DATASTREAM);
		binning->set_attribute_readylocked();
	};
	// Branches that set this make the function call update_capabilities once at its end, after the
	// new choices are in place.
	int capabilities = 0;

	if (model == 80 || model == 82 || model == 83) {
		binning->reset_support();
		// Outside the TDI sensor mode these models offer factor 1 alone, so the choices must be
		// set again whenever the sensor mode changes.
		if (sensormode == SENSORMODE_TDI)
			modes(binning, ATTR_CHOOSABLE, { 1, 2 });
		else
			modes(binning, ATTR_READONLY, { 1 });
		capabilities = 1;
	} else if (model == 84) {
		modes(binning, ATTR_READONLY, { 1 });
		capabilities = 1;
	} else if (model == 89 || model == 90) {
		modes(binning, ATTR_READONLY, { 1 });
	} else if ((model == 60 || model == 62 || model == 65) && t.is_linedataoutmode()) {
		binning->reset_support();
		modes(binning, ATTR_READONLY, { 1 });
		capabilities = 1;
	} else if (model == 37 && sensormode == SENSORMODE_TDI) {
		binning->reset_support();
		modes(binning, ATTR_READONLY, { 1 });
	} else if (model == 86) {
		if (t.vertbinning_only && sensormode != SENSORMODE_AREA) {
			/* Vertical factors only, as the combined codes. */
			std::vector<int> list;
			// Factor 1 keeps its plain code and the others get 100 added: a camera that supports
			// 1, 2 and 4 in SVB offers 1, 102 and 104. If a single factor remains, the property
			// becomes fixed.
			for (const int factor : { 1, 2, 4, 8 }) {
				if (t.SVB.is_support(factor))
					list.push_back(factor == 1 ? 1 : 100 + factor);
			}
			binning->reset_support();
			binning->set_attribute(list.size() == 1 ? ATTR_FIXED : ATTR_CHOOSABLE);
			binning->set_attribute_readylocked();
			binning->support_modearray(list.data(), (int)list.size());
		} else if (t.vertbinning_only) {
			modes(binning, ATTR_FIXED, { 1 });
			binning->set_attribute_readylocked();
		} else {
			// Here the common binning stays at 1, and other factors are reached through the
			// independent binning with SVB's own list.
			modes(binning, ATTR_CHOOSABLE, { 1 });
			zelo_property *independent = work_property(ZELO_IDPROP_BINNINGINDEPENDENT);
			if (independent != nullptr) {
				const int list[] = { 1, 2 };
				translate_attributes(independent, &t.SMD);
				independent->set_attribute_readylocked();
				independent->support_modearray(list, 2);
			}
			zelo_property *vert = work_property(ZELO_IDPROP_BINNINGVERT);
			translate_attributes(vert, &t.SVB);
			translate_support_values(vert, &t.SVB);
		}
	} else if (!t.SMD.is_supported()) {
		/* Without a sensor-mode letter the camera does not bin. */
		modes(binning, ATTR_CHOOSABLE, { 1 });
	} else if (model == 1) {
		/* SMD 'S' is the K4199-95's 2 x 2 binning. */
		modes(binning, ATTR_CHOOSABLE, { 1, 2 });
	} else if (model == 88 || model == 92 || model == 93 || model == 94) {
		binning->reset_support();
		// These models offer SPX's factors only while AMD stands at 'T'; otherwise the binning is
		// fixed at 1, with its default moved along.
		if (t.AMD.get_value() == 'T' && spxlist != nullptr) {
			like_spx();
			binning->support_modearray(*spxlist);
			binning->set_valuedefault(t.SPX.get_valuedefault());
		} else {
			modes(binning, ATTR_FIXED, { 1 });
			binning->set_valuedefault(1);
		}
	} else if (model == 97) {
		if (t.SPX.is_supported() && spxlist != nullptr) {
			like_spx();
			// The unbinned frame is judged with two taps and the binned ones with one, so factor 1
			// has to meet twice the least width and the alignment as well.
			binning->support_modearray(filter_binning_factors(*spxlist, 2, 1));
		} else {
			binning->reset_support();
			modes(binning, ATTR_CHOOSABLE, { 1 });
			binning->set_valuedefault(1);
		}
	} else if ((model == 99 || model == 115) && digitalbinning_support != 0) {
		binning->reset_support();
		modes(binning, ATTR_FIXED, { 1 });
		modes(work_property(ZELO_IDPROP_DIGITALBINNINGMEHOD), ATTR_FIXED, { 5 });
		std::vector<int> horz, vert;
		// The low half of the word holds the horizontal factors and the high half the vertical
		// ones, bit i standing for 2 to the power i. A word of 0x00030007 gives 1, 2, 4
		// horizontally and 1, 2 vertically.
		for (int i = 0; i <= 9; i++) {
			if (digitalbinning_support & (1 << i))
				horz.push_back(1 << i);
			if (digitalbinning_support & (1 << (16 + i)))
				vert.push_back(1 << i);
		}
		zelo_property *dh = work_property(ZELO_IDPROP_DIGITALBINNINGHORZ);
		zelo_property *dv = work_property(ZELO_IDPROP_DIGITALBINNINGVERT);
		modes(dh, horz.size() < 2 ? ATTR_FIXED : ATTR_UNEVEN, horz);
		modes(dv, vert.size() < 2 ? ATTR_FIXED : ATTR_CHOOSABLE, vert);
		// Both factors start at 1 when the camera is opened; later refreshes renew the choices but
		// leave the chosen values alone.
		if (m_opening) {
			for (zelo_property *p : { dh, dv }) {
				if (p != nullptr) {
					p->set_valuedefault(1);
					p->set_value(1, 0, 1);
				}
			}
		}
	} else if ((model == 99 || model == 102 || model == 115) && t.AMD.is_supported() &&
		   (t.AMD.get_value() == 'L' || t.AMD.get_value() == 'D')) {
		binning->reset_support();
		modes(binning, ATTR_FIXED, { 1 });
	} else if (t.SMD.is_supported() && t.SMD.get_value() == 'M') {
		/* Multi-line readout keeps what it has. */
	} else if (!t.SPX.is_supported() && !t.SAR.is_supported()) {
		modes(binning, ATTR_READONLY, { 1 });
	} else if (!t.SPX.is_supported()) {
		modes(binning, ATTR_CHOOSABLE, { 1, 2, 4, 8, 16, 32 });
	} else {
		// Supported but without any choices, SPX cannot describe the binning; the 0 makes the
		// caller give up before it declares anything else.
		if (spxlist == nullptr && !spxrange)
			return 0;
		like_spx();
		if (spxlist == nullptr) {
			binning->support_range(lo, hi, step);
		} else {
			int taps = 1, tapstep = 1;
			t.get_support_maxtap(taps, tapstep);
			binning->support_modearray(filter_binning_factors(*spxlist, taps, taps));
		}
		if (t.SPX.is_readable())
			binning->set_valuedefault(t.SPX.get_valuedefault());
		// Cameras whose SPX starts above 1 read unbinned through an SMD letter, so 1 has to be
		// added by hand: a list of 2 and 4 becomes 1, 2, 4. Only powers of two up to 32 survive
		// this rebuild. The default is 2 where the camera knows 'I', otherwise 1.
		if (!t.SPX.is_support(1) && (t.SMD.is_support('N') || t.SMD.is_support('I'))) {
			array_long with1;
			for (double v : { 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 })
				if (v == 1 || binning->is_support(v))
					with1.append((int)v);
			binning->support_modearray(with1);
			binning->set_valuedefault(t.SMD.is_support('I') ? 2 : 1);
		}
		if (((model == 60 || model == 62 || model == 65 || model == 37) && t.AMD.is_support('T')) ||
		    (model == 73 && t.singletap) || model == 115)
			capabilities = 1;
	}
	if (capabilities)
		update_capabilities();
	return 1;
}

int viewtavo::update_readoutarea_capabilities()
{
	TAVO_COMMAND &t = tavocmd;
	if (!update_readoutarea_binning())
		return 0;

	/* Independent binning. */
	if (t.SMD.is_support('B')) {
		zelo_property *independent = work_property(ZELO_IDPROP_BINNINGINDEPENDENT);
		// Without the letter 'S' there is no common binning to choose, so that property turns
		// read-only and the independent binning is pinned to 2, its on value.
		if (!t.SMD.is_support('S')) {
			zelo_property *binning = work_property(ZELO_IDPROP_BINNING);
			if (binning != nullptr)
				binning->set_attribute(ATTR_READONLY);
			if (independent != nullptr) {
				const int two = 2;
				independent->set_attribute(ATTR_READONLY);
				independent->support_modearray(&two, 1);
			}
		} else if (independent != nullptr) {
			const int list[] = { 1, 2 };
			translate_attributes(independent, &t.SMD);
			independent->support_modearray(list, 2);
		}
		zelo_property *horz = work_property(ZELO_IDPROP_BINNINGHORZ);
		zelo_property *vert = work_property(ZELO_IDPROP_BINNINGVERT);
		translate_attributes(horz, &t.SHB);
		translate_support_values(horz, &t.SHB);
		translate_attributes(vert, &t.SVB);
		translate_support_values(vert, &t.SVB);
		// This comes after translate_attributes, which has just set the attributes of both
		// properties from their commands.
		for (zelo_property *p : { horz, vert })
			if (p != nullptr)
				p->set_attribute_readylocked();
	}

	/* Multi-line readout: up to 512 regions within the camera's lines. */
	if (t.SMD.is_support('M')) {
		zelo_property *count = work_property(ZELO_IDPROP_NUMBEROFMULTILINE);
		if (count != nullptr) {
			count->set_attribute(ATTR_CHOOSABLE);
			count->set_attribute2(ATTR2_MULTILINE_COUNT, 0);
			count->support_range(1, MULTILINE_REGIONS, 1);
		}
		// Tops run from 0 to the last line and heights from 1 to the full count, so 2048 lines
		// give tops 0 to 2047 and heights 1 to 2048. Each range stands alone; top and height are
		// not checked against each other here.
		const int lines = t.CAI_V.get_value();
		for (int i = 0; i < MULTILINE_REGIONS; i++) {
			// The first region carries a different second attribute word from the regions after
			// it.
			const int second = i == 0 ? ATTR2_MULTILINE_FIRST : ATTR2_MULTILINE_NEXT;
			zelo_property *top = array_property(MULTILINE_VPOS, i);
			zelo_property *height = array_property(MULTILINE_VSIZE, i);
			if (top != nullptr) {
				top->set_attribute(ATTR_CHOOSABLE);
				top->set_attribute2(second, 0);
				top->support_range(0, lines - 1, 1);
				top->set_valuedefault(0);
			}
			if (height != nullptr) {
				height->set_attribute(ATTR_CHOOSABLE);
				height->set_attribute2(second, 0);
				height->support_range(1, lines, 1);
				height->set_valuedefault(1);
			}
		}
		// The command set keeps its own copy of the region count, taken after the range above has
		// been declared.
		if (count != nullptr)
			t.multiline_regions = (int)count->get_value(0);
	}

	declare_readoutwindow();

	/* When the sub-array may be switched on: a primary buffer attached
	 * elsewhere than the frame takes the whole frame; one taking the
	 * camera's taps side by side takes whole lines, the width a
	 * multiple of one tap's share. */
	zelo_property *mode = work_property(ZELO_IDPROP_SUBARRAYMODE);
	zelo_property *target = work_property(ZELO_IDPROP_ATTACHBUFFERTARGET);
	zelo_property *primary = work_property(ZELO_IDPROP_PRIMARYBUFFERMODE);
	// taps stays 0 unless the primary buffer mode reads 2 and the stream kind is one with
	// whole-line transfer; above 0 it selects the branch that restricts the window.
	const int taps = readable(primary) && primary->get_value(0) == 2
				 ? taps_of_kind((uint32_t)t.get_streamtype().value & 0xFF0000u)
				 : 0;
	GRABAREAUNIT unit{};
	int bh = 0, bv = 0;
	if (taps > 0 && get_subarray_areaunit(unit, bh, bv) >= 0) {
		modes(mode, ATTR_CHOOSABLE, { 1, 2 });
		const int width = unit.hsize_max;
		zelo_property *hpos = work_property(ZELO_IDPROP_SUBARRAYHPOS);
		zelo_property *hsize = work_property(ZELO_IDPROP_SUBARRAYHSIZE);
		if (hpos != nullptr)
			hpos->support_longrange(0, 0, 0);
		if (hsize != nullptr) {
			// The position is held at 0 and the width moves in steps of one tap's share: a width
			// of 2048 on four taps allows 512, 1024, 1536 and 2048, with the full width as
			// default.
			hsize->support_longrange(width / taps, width, width / taps);
			set_property_defaultvalue(hsize, width);
		}
	} else if (mode != nullptr) {
		// A writable target offers the sub-array only while it reads 1; for other values off is
		// the sole choice. If the target is missing or cannot be written, the choices are set once
		// at open and then left alone.
		if (target != nullptr && (target->get_attribute() & ZPROP_ATTR_WRITABLE)) {
			if (readable(target) && target->get_value(0) == 1)
				modes(mode, ATTR_CHOOSABLE, { 1, 2 });
			else
				modes(mode, ATTR_CHOOSABLE, { 1 });
		} else if (m_opening) {
			modes(mode, ATTR_CHOOSABLE, { 1, 2 });
		}
	}

	update_readoutwindow_capabilities(taps > 0);

	/* The shifted ROI, declared once at open. */
	if (m_opening) {
		if (t.SRD.is_supported()) {
			const int list[] = { 1, 2 };
			/* The property and each of its view copies. */
			const int copies = count_viewcopies(ZELO_IDPROP_SHIFTROIVDIRECTION);
			// Index -1 stands for the property itself and the rest for its view copies, so a
			// single loop gives them the same attributes and the same two directions.
			for (int c = -1; c < copies; c++) {
				zelo_property *p = c < 0 ? work_property(ZELO_IDPROP_SHIFTROIVDIRECTION)
							 : get_viewcopy(ZELO_IDPROP_SHIFTROIVDIRECTION, c);
				if (p == nullptr)
					continue;
				translate_attributes(p, &t.SRD);
				p->support_modearray(list, 2);
			}
		}
		update_shiftroi_capabilities();
	}
	return 1;
}

// Brings the properties in line with what the command set holds. The choices must already be
// declared, which is why the refresh runs its capability part before this one.
void viewtavo::update_readoutarea_values()
{
	TAVO_COMMAND &t = tavocmd;

	/* The shifted ROI's direction per view. */
	if (t.SRD.is_supported() && count_viewcopies(ZELO_IDPROP_SHIFTROIVDIRECTION) == 4) {
		int one = 1, two = 1;
		// This is the reverse of the letter choice on writing: 'B' is backward in both views, 'C'
		// in view 2 only and 'D' in view 1 only. Other letters, 'F' among them, read as forward in
		// both.
		switch (t.SRD.get_value()) {
		case 'B':
			one = two = 2;
			break;
		case 'C':
			two = 2;
			break;
		case 'D':
			one = 2;
			break;
		default:
			break;
		}
		zelo_property *all = get_viewcopy(ZELO_IDPROP_SHIFTROIVDIRECTION, 1);
		// Whether the all-views copy is writable decides the force argument for all three copies,
		// so that a read-only direction can still be updated from the camera.
		const int force_it = all != nullptr && !(all->get_attribute() & ZPROP_ATTR_WRITABLE);
		zelo_property *v1 = get_viewcopy(ZELO_IDPROP_SHIFTROIVDIRECTION, 2);
		zelo_property *v2 = get_viewcopy(ZELO_IDPROP_SHIFTROIVDIRECTION, 3);
		if (v1 != nullptr)
			v1->set_value(one, 0, force_it);
		if (v2 != nullptr)
			v2->set_value(two, 0, force_it);
		if (all != nullptr) {
			all->set_value(one == two ? one : 1, 0, force_it);
			all->set_multiprop_viewindependent(one != two);
		}
		/* The single-view form reads as all views do. */
		zelo_property *single = work_property(ZELO_IDPROP_SHIFTROIVDIRECTION);
		if (single != nullptr && single != all)
			single->set_value(one == two ? one : 1, 0, 1);
	}

	update_shiftroi_values();

	/* Independent binning takes the camera's factors. */
	const bool sb = t.SHB.is_supported(), vb = t.SVB.is_supported();
	const bool area = get_sensormode() == SENSORMODE_AREA;
	// Models 89 and 90 and cameras that bin only vertically are left out, since the binning branch
	// above gives them a common binning without separate factors.
	if (t.cameramodel != 89 && t.cameramodel != 90 && !t.vertbinning_only && (sb || vb)) {
		zelo_property *horz = work_property(ZELO_IDPROP_BINNINGHORZ);
		zelo_property *vert = work_property(ZELO_IDPROP_BINNINGVERT);
		zelo_property *independent = work_property(ZELO_IDPROP_BINNINGINDEPENDENT);
		struct {
			zelo_property *p;
			cmd_long *cmd;
			bool supported;
		} pair[] = { { horz, &t.SHB, sb }, { vert, &t.SVB, vb } };
		for (auto &one : pair) {
			if (one.p == nullptr)
				continue;
			// The choices are renewed before the value, so the camera's factor is set against its
			// current list. A direction without a command is fixed at 1.
			if (one.supported) {
				translate_attributes(one.p, one.cmd);
				translate_support_values(one.p, one.cmd);
				one.p->set_value(one.cmd->get_value(), 0, 1);
			} else {
				modes(one.p, ATTR_FIXED, { 1 });
			}
		}
		if (independent != nullptr) {
			/* Only outside the area mode where the model says so. */
			const bool one = t.binindependent_outside_area && area;
			const int list[] = { 1, 2 };
			independent->reset_support();
			// In the area mode of such a model the list is cut to its first entry, off, and the
			// property is fixed; elsewhere both entries can be chosen.
			independent->set_attribute(one ? ATTR_FIXED : ATTR_CHOOSABLE);
			if (!one)
				independent->set_attribute_readylocked();
			independent->support_modearray(list, one ? 1 : 2);
			if (m_opening)
				independent->set_value(1, 0, 1);
			// The separate factors count only while independent binning is on, so they are marked
			// without effect when it is off.
			const bool on = independent->get_value(0) == 2;
			for (zelo_property *p : { horz, vert })
				if (p != nullptr)
					p->set_effective(on);
		}
		// This has to follow the loop above, which would otherwise have the last word on the
		// vertical factor.
		if (t.binindependent_outside_area && area && vert != nullptr)
			vert->set_effective(0);
	}

	/* The binning the camera reads out. */
	zelo_property *binning = work_property(ZELO_IDPROP_BINNING);
	int sp = 0;
	// When the command set cannot tell the binning, the property keeps its last value and is
	// marked without effect, so a stale factor is not taken as current.
	const int known = t.get_superpixel(sp);
	if (binning != nullptr) {
		if (known)
			show(binning, sp);
		binning->set_effective(known ? 1 : 0);
	}

	update_readoutwindow_values();
}

// Choices come first, then values, and the view copies last so that they pick up what was just
// read. If the choices cannot be worked out, the values and copies are left as they were; the call
// still returns 1.
int viewtavo::update_properties_readoutarea(const TAVO_COMMAND &, int values, int capabilities)
{
	if (capabilities && !update_readoutarea_capabilities())
		return 1;
	if (values)
		update_readoutarea_values();
	/* One view's window: its single-view and all-views copies read as
	 * the property. */
	for (int id : { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVPOS,
			ZELO_IDPROP_SUBARRAYVSIZE }) {
		// A window that has a pair per view is skipped, because its copies hold values of their
		// own that this would overwrite.
		zelo_property *p = work_property(id);
		if (p == nullptr || count_viewcopies(id) == 0 || is_window_pair_perview(id))
			continue;
		for (int c = 0; c < 2; c++)
			copy_into_viewcopy(get_viewcopy(id, c), p);
	}
	/* One view's direction: the all-views copies read as the property. */
	zelo_property *direction = work_property(ZELO_IDPROP_SHIFTROIVDIRECTION);
	// With AMD at 'W' the views have their own directions, and the copies set from SRD stay.
	// Otherwise slots 0 and 1 follow the single property, while the per-view slots 2 and 3 are not
	// touched.
	if (count_viewcopies(ZELO_IDPROP_SHIFTROIVDIRECTION) == 4 && !tavocmd.AMD.is_same('W') && direction != nullptr) {
		for (int c = 0; c < 2; c++)
			copy_into_viewcopy(get_viewcopy(ZELO_IDPROP_SHIFTROIVDIRECTION, c), direction);
	}
	return 1;
}
