// How the Phoenix grabber turns a stream type and the frame geometry into
// the channel's image geometry, which grab areas it offers, and the stream
// type it delivers after the board mirrored, flipped or reordered lines.
#include "grabber_phoenix.h"

#include <string.h>

namespace {

// Parts of the stream type's format word.
struct streamword
{
	// Cuts the word into its fields. 0x4020300C gives 12 bits, size code 0, format 0x3000
	// (packed), kind 0x20 (two taps), orientation 0 and group 4.
	explicit streamword(uint32_t a)
		: value(a), bits((int)(a & 0x7F)), sizecode(a >> 8 & 3), format(a & 0xFC80), kind(a >> 16 & 0xFF),
		  orientation(a >> 24 & 7), group(a >> 28)
	{
	}
	uint32_t value;
	int bits;
	uint32_t sizecode;
	uint32_t format;
	uint32_t kind;
	uint32_t orientation;
	uint32_t group;

	bool packed() const { return format == 0x3000; }
	bool mosaic() const { return format >= 0xE000 && format <= 0xFC00; }
	bool rgb() const { return format == 0x8000 || format == 0x8800; }
	bool planes() const { return format == 0x9000 || format == 0x9800; }
	bool colour() const { return rgb() || planes() || mosaic(); }
	// Kinds with several taps that still get horizontal tap type 1 in update_imagegeometry, where
	// the other 2, 4 and 8 tap kinds mostly get 0.
	bool singletap_kind() const { return kind == 0x20 || kind == 0x40 || kind == 0x80 || kind == 0xA0; }
	int taps() const
	{
		switch (kind) {
		case 0x20:
		case 0x24:
		case 0x28:
		case 0x2C:
			return 2;
		case 0x40:
		case 0x48:
			return 4;
		case 0x80:
		case 0x88:
			return 8;
		case 0xA0:
			return 10;
		// Kind 0x38 ends up here too: it has one horizontal tap and two vertical ones.
		default:
			return 1;
		}
	}
	int vtaps() const { return kind == 0x38 ? 2 : 1; }
};

// Reverses a tap direction: 0 and 2 change places, and any other value, such as the 3 of group 3,
// stays.
int toggle02(int v)
{
	return v == 0 ? 2 : v == 2 ? 0 : v;
}

// For example 100 with unit 16 gives 112. A unit of 0 means no restriction and returns the value
// itself, which also avoids a division by zero.
int round_up(int v, int unit)
{
	return unit > 0 ? (v + unit - 1) / unit * unit : v;
}

int round_down(int v, int unit)
{
	return unit > 0 ? v / unit * unit : v;
}

// Distribution of a frame over the two channels.
constexpr uint32_t STATE_DISTRIBUTION = 0x8;

} // namespace

// Builds the whole geometry from the current stream type, size and offsets. Depth and output
// selector come first, then taps and directions, then lengths and row bytes, and last the
// corrections for packed and ten-tap data. Later steps rescale values of earlier ones, so their
// order matters. Besides g it changes only m_samplemask.
void grabber_phoenix::update_imagegeometry(imagegeometry &g)
{
	memset(&g, 0, sizeof(g));
	const streamword s((uint32_t)m_streamtype.value);
	const bool coax = m_channel->is_interface_coax() != 0;
	g.areascan = s.group == 4 || s.group == 5 ? 0 : 1;
	int c = s.bits;
	// d is the depth in which samples arrive, c the depth of their content: a 10-bit stream with
	// size code 3 has c = 10 and d = 16. d decides the source depth, c mostly the output selector.
	const int d = s.sizecode == 2 ? 12 : s.sizecode == 3 ? 16 : s.sizecode == 1 ? 8 : c;
	g.colorsource = s.rgb() ? 3 : 1;
	if (s.format == 0xD000)
		c = 8;
	const bool packed = s.packed();
	const int taps = s.taps();
	g.htaps = taps;
	g.vtaps = s.vtaps();
	// The copy of a frame under way reads the mask: it is stored only when
	// it changes, as with another stream type (never while capturing).
	uint16_t samplemask = 0;

	if (s.colour()) {
		g.srcdepth = d;
		if (s.format == 0x8800)
			g.dstselector = taps == 10 ? 0 : s.sizecode ? 7 : 6;
		else if (s.mosaic())
			g.dstselector = d == 8 ? 0 : 2;
		else
			g.dstselector = taps == 10 ? 0 : s.sizecode ? 5 : 4;
	} else {
		if (d <= 8) {
			g.srcdepth = 8;
		} else if (coax) {
			g.srcdepth = d <= 12 ? 12 : 16;
		} else if (taps == 8 && d == 10) {
			g.srcdepth = 10;
		} else if (m_channel->is_interface_cameralink() && d <= 12) {
			// Camera Link samples of 9 to 11 bits are taken as 12-bit ones, and the mask removes
			// the bits above the real depth: 10 bits give 0x3FF.
			g.srcdepth = 12;
			if (d != 12)
				samplemask = (uint16_t)((1u << d) - 1);
		} else {
			g.srcdepth = 16;
			// On the remaining interfaces the mask is used only if m_needdatamask asks for it.
			if (d != 16 && d < 16 && m_needdatamask)
				samplemask = (uint16_t)((1u << d) - 1);
		}
		if (c <= 8) {
			g.dstselector = 0;
		} else if (coax && c <= 12) {
			if (packed) {
				g.dstselector = 9;
			} else {
				g.dstselector = 2;
				// Replaces the 12 chosen above: CoaXPress data of 9 to 12 bits that is not packed
				// is taken with 16-bit source depth.
				g.srcdepth = 16;
			}
		} else if (c == 10 && taps == 8) {
			g.dstselector = 2;
		} else if (taps == 8 || taps == 10) {
			g.dstselector = 0;
		} else if (packed && c <= 12 && m_channel->is_prefer_dst_y12()) {
			// 8 is a mark for this method only; the block near the end replaces it with the real
			// settings before the channel sees them.
			g.dstselector = 8;
		} else {
			g.dstselector = 2;
		}
	}

	if (taps == 2) {
		// Channel distribution overrides what the stream's kind says about the order of the two
		// taps.
		if (m_stateflags & STATE_DISTRIBUTION) {
			g.htaptype = 2;
			g.htapdir = 0;
		} else {
			g.htaptype = s.singletap_kind() ? 1 : packed ? 1 : 0;
			g.htapdir = s.kind == 0x24 ? 1 : 0;
		}
	} else {
		g.htaptype = (taps == 4 || taps == 8) && !s.singletap_kind() ? 0 : 1;
		g.htapdir = 0;
	}
	g.vtaptype = g.vtaps == 2 ? 0 : 1;
	g.vtapdir = s.group == 3 ? 3 : 0;

	// The board undoes the camera's orientation by reversing tap directions, where it can.
	// get_grabout_streamtype applies the same conditions to report what is left, so a change here
	// needs the same change there.
	const bool mirror = m_channel->is_support_outputdata_orientation_mirror() != 0;
	if ((s.orientation == 1 || s.orientation == 5 || s.orientation == 7) && taps == 1 && mirror) {
		g.htapdir = toggle02(g.htapdir);
	} else if (s.orientation == 2 && g.vtaps == 1 && s.group != 2) {
		g.vtapdir = toggle02(g.vtapdir);
	} else if (s.orientation == 3 && taps == 1 && g.vtaps == 1) {
		if (mirror)
			g.htapdir = toggle02(g.htapdir);
		if (s.group != 2)
			g.vtapdir = toggle02(g.vtapdir);
	}

	const int images = m_channel->is_support_framebundle() ? (m_framesperbundle > 1 ? m_framesperbundle : 1) : 1;
	g.imagesperbuffer = images;
	g.roixlength = m_width;
	g.roisrcxoffset = m_left;
	g.roisrcyoffset = m_top;
	g.activexlength = m_left + m_width;
	const int v = s.planes() ? 3 : 1;
	g.roiylength = v * m_height;
	// The active height is that of one image in the buffer, while roiylength covers them all: 800
	// lines with 8 images give 100 and 800. Planar colour counts as three times the rows.
	g.activeylength = v * (m_height + m_top) / images;
	if (coax && (c == 8 || c == 16)) {
		const int bytes = c / 8;
		// Widths are rounded up to 16 bytes and are at least 64 bytes. At 8 bits, 100 pixels
		// become 112 and 40 become 64; at 16 bits, 100 become 104.
		int w = round_up(m_width, 16 / bytes);
		if (w < 64 / bytes)
			w = 64 / bytes;
		g.activexlength = w;
		g.roixlength = w;
	}
	g.roidstxoffset = g.roidstyoffset = 0;
	g.dstrows = v * m_height;

	if (packed) {
		// Packed 12-bit data takes 1.5 bytes per pixel, so 1920 pixels make rows of 2880 bytes.
		const double k = c == 12 ? 1.5 : 2;
		g.dstrowbytes = (int)((m_extrapixels + g.roixlength) * g.colorsource * k);
		// With 8 or 10 taps the channel gets the horizontal values in bytes. The row size is
		// worked out before this, otherwise the factor would be counted twice.
		if (taps == 10 || taps == 8) {
			g.activexlength = (int)(g.activexlength * k);
			g.roisrcxoffset = (int)(g.roisrcxoffset * k);
			g.roixlength = (int)(g.roixlength * k);
		}
	} else {
		g.dstrowbytes = (m_extrapixels + g.roixlength) * ((c + 7) / 8) * g.colorsource;
	}
	// Ten-tap colour is passed as one component of three times the width: 1000 pixels become 3000.
	// The row bytes already include the three components and stay.
	if (taps == 10 && g.colorsource != 1) {
		const int old = g.colorsource;
		g.colorsource = 1;
		g.activexlength *= old;
		g.roisrcxoffset *= old;
		g.roixlength *= old;
	}

	// Two packed 12-bit pixels fill three bytes, so the pair is passed as one pixel of three 8-bit
	// components. A width of 1920 becomes 960, and 960 * 3 gives the same 2880 bytes per row.
	if (g.dstselector == 8) {
		g.dstselector = 3;
		g.colorsource = 3;
		g.srcdepth = 8;
		g.htaps = 1;
		g.activexlength /= 2;
		g.roixlength /= 2;
		g.dstrowbytes = g.roixlength * 3;
	}
	if (m_samplemask != samplemask)
		m_samplemask = samplemask;
}

int grabber_phoenix::apply_geometry()
{
	imagegeometry g;
	update_imagegeometry(g);
	return m_channel->set_imagegeometry(g) ? 1 : graberr::notsupport;
}

int grabber_phoenix::get_grabout_streamtype(streamtype &value)
{
	value.assign(m_streamtype);
	const streamword s((uint32_t)m_streamtype.value);
	uint32_t orientation = s.orientation;
	const int taps = s.taps();
	const bool mirror = m_channel->is_support_outputdata_orientation_mirror() != 0;
	if (orientation == 2 && s.vtaps() == 1 && s.group != 2) {
		orientation = 0;
	} else if (orientation == 3 && taps == 1 && s.vtaps() == 1) {
		if (mirror)
			orientation = s.group == 2 ? 2 : 0;
		else if (s.group != 2)
			orientation = 1;
	} else if ((orientation == 1 || orientation == 5 || orientation == 7) && taps == 1 && mirror) {
		// Removes the mirrored part: 1, 5 and 7 become 0, 4 and 6.
		orientation -= 1;
	}
	// Only the orientation bits are replaced. Group 3 is delivered as group 0, as its lines are
	// put in order through vertical tap direction 3.
	uint32_t w = (s.value & ~0x07000000u) | orientation << 24;
	if (s.group == 3)
		w &= ~0xF0000000u;
	value.value = (streamtype_value)w;
	return 1;
}

int grabber_phoenix::inquiry_grabarea(GRABAREA &value)
{
	// A stream type of 0 in the request means the current one.
	const streamword s((uint32_t)(value.st.value ? value.st.value : m_streamtype.value));
	int unit = m_channel->get_dst_hsize_unit();
	if (s.packed() && s.kind == 0xA0)
		unit /= 2;
	value.word16 = 0;
	// Pixels missing to the next full unit: width 1001 with unit 8 needs 7 more, and 1000 needs
	// none.
	value.extrapixels = unit > 0 && value.width % unit ? unit - value.width % unit : 0;
	return 1;
}

// Fits the area limits in u to the board. If a direction comes with steps already set, they are
// raised to what the board needs; if both are 0, the board's own units are filled in. Width and
// height are handled separately in this way.
int grabber_phoenix::inquiry_grabareaunit(GRABAREAUNIT &u)
{
	const streamword s((uint32_t)u.st.value);
	const bool coax = m_channel->is_interface_coax() != 0;
	const bool packedfmt = s.format == 0x3000 || s.format == 0x7000 || s.format == 0x7400;

	// The smallest width a CoaXPress stream packet allows.
	int b = 0;
	if (coax) {
		const uint32_t wc = s.value & ~0x800u;
		int g = 0;
		// f stays -1 unless a case below sets the divisor itself; otherwise it is derived from g,
		// the bytes per sample times the components.
		int f = -1;
		if (wc == 0x8208 || wc == 0x40008008) {
			g = 1;
		} else {
			const int n = (int)(s.value >> 3 & 0xF);
			if (s.sizecode == 2) {
				if (packedfmt)
					f = 3;
				else if (s.format == 0xD000)
					f = 0;
				else
					g = 2;
			} else if (s.sizecode == 3) {
				g = 2;
			} else if (s.sizecode == 1) {
				g = 1;
			} else if (s.value & 7) {
				if (packedfmt)
					f = 3 * n;
				else if (s.format == 0xD000)
					f = 0;
				else
					g = n + 1;
			} else {
				g = n;
			}
			if (s.rgb() || s.planes())
				g *= 3;
		}
		if (f < 0) {
			if ((s.kind == 0x80 || s.kind == 0x88 || s.kind == 0xA0) && packedfmt)
				f = s.bits == 12 ? 3 * g : 4 * g;
			else
				f = 2 * g;
		}
		// A format whose packet divisor is 0 has no packet minimum.
		if (f > 0)
			b = (64 / f - (64 % f == 0 ? 1 : 0)) * 2 + 2;
	}

	const int chpos = m_channel->get_hpos_unit(u.st);
	const int cwidth = m_channel->get_dst_hsize_unit();
	const bool packeddeca = packedfmt && s.kind == 0xA0;
	if (u.hpos_step || u.hsize_step) {
		if (chpos == 0)
			u.hpos_step = 0;
		else if (!u.hpos_step)
			u.hpos_step = packedfmt ? 0 : chpos;
		if (u.hsize_step < cwidth)
			u.hsize_step = cwidth;
		if (u.hsize_min < b)
			u.hsize_min = b;
		// Rounded up so that the minimum is itself a permitted width: 100 with a step of 16
		// becomes 112.
		u.hsize_min = round_up(u.hsize_min, u.hsize_step);
	} else {
		const int pos = packedfmt ? (packeddeca ? chpos / 2 : 0) : chpos;
		int wu = packeddeca ? cwidth / 2 : cwidth;
		if (pos == 0)
			wu = 0;
		u.hpos_step = pos;
		u.hsize_step = wu;
		if (wu && pos) {
			// The last position that leaves room for one width unit: a maximum of 2048 with width
			// unit 16 and position unit 8 gives 2032.
			u.hpos_max = round_down(u.hsize_max - wu, pos);
		} else if (wu) {
			u.hpos_max = u.hsize_max - wu;
		} else if (u.word13 >= 1) {
			const int m = round_up(u.hsize_max, u.word13);
			u.hpos_max = m;
			u.hsize_max = m;
		} else {
			u.hpos_max = u.hsize_max;
		}
		// A width unit of 0 leaves b unrounded.
		const int least = b ? round_up(b, wu) : wu;
		if (u.hsize_min < least)
			u.hsize_min = least;
	}

	const int cvpos = m_channel->get_vpos_unit();
	const int cheight = m_channel->get_dst_vsize_unit();
	if (!u.vpos_step && !u.vsize_step) {
		// For these groups no vertical steps are offered, so both stay 0.
		if (s.group == 2 || s.group == 3 || s.group == 8 || s.group == 9) {
			u.vpos_max = u.vsize_max;
		} else {
			u.vpos_step = cvpos;
			if (cvpos) {
				u.vsize_step = cheight;
				u.vsize_min = cheight;
				u.vpos_max = round_down(u.vsize_max - cheight, cvpos);
			} else {
				u.vsize_step = 0;
				u.vpos_max = u.vsize_max;
			}
		}
	} else {
		if (!u.vpos_step)
			u.vpos_step = cvpos;
		if (u.vsize_step < cheight)
			u.vsize_step = cheight;
		if (s.format == 0x1000)
			u.vpos_step = u.vsize_step = 0;
	}
	// Done after both branches, so a minimum is not smaller than its step however the two were
	// set.
	if (u.hsize_min < u.hsize_step)
		u.hsize_min = u.hsize_step;
	if (u.vsize_min < u.vsize_step)
		u.vsize_min = u.vsize_step;
	return 1;
}

int grabber_phoenix::inquiry_grablineunit(GRABLINEUNIT &value)
{
	// The buffer limit is 0x3F00000 bytes: rows of 2048 bytes allow 32256 lines. Without a valid
	// row size the answer is 0 and nothing is divided.
	value.max = value.rowbytes > 0 ? 0x3F00000 / value.rowbytes : 0;
	return 1;
}

int grabber_phoenix::support_streamtype(streamtype value)
{
	return m_channel->support_streamtype(value) ? 1 : graberr::notsupport;
}

int grabber_phoenix::set_streamtype(streamtype value)
{
	const streamword s((uint32_t)value.value);
	const int taps = s.taps();
	// The channel learns tap, colour and ten-tap mode from the new type before the base class
	// takes it. The second argument is 0 only for kind 0x38, the one with two vertical taps.
	m_channel->set_onetap(taps == 1 ? 1 : 0, s.kind == 0x38 ? 0 : 1);
	m_channel->set_colortype(s.colour() ? 1 : 0);
	m_channel->set_decamode(s.kind == 0xA0 ? 1 : 0);
	return grabimpl::set_streamtype(value);
}

int grabber_phoenix::is_support_packeddata(int value)
{
	if (value != 12)
		return graberr::notsupport;
	return m_channel->is_support_cxp_mono12p() ? 1 : (int32_t)0x80001002;
}

int grabber_phoenix::set_bitdepth_alignment(int value)
{
	m_channel->use_bitdepth_alignment_msb(value == 2 ? 1 : 0);
	return 1;
}

int grabber_phoenix::get_maxchanneldistribution(int &value)
{
	// This bit of the grabber's specification tells whether the board can distribute a frame over
	// two channels; the two methods below test the same bit.
	if (!(m_grabspec.word[3] & 0x04000000u))
		return graberr::notsupport;
	value = 2;
	return 1;
}

int grabber_phoenix::use_channeldistribution(int value)
{
	const bool able = (m_grabspec.word[3] & 0x04000000u) != 0;
	// Switching distribution off is accepted on every board. The flag only changes later
	// calculations: the channel gets the new geometry when buffers are next prepared or attached.
	if (value && !able)
		return graberr::notsupport;
	if (value)
		m_stateflags |= STATE_DISTRIBUTION;
	else
		m_stateflags &= ~STATE_DISTRIBUTION;
	return 1;
}

int grabber_phoenix::get_numberof_channeldistribution(int &count, streamtype st)
{
	if (!(m_grabspec.word[3] & 0x04000000u))
		return graberr::notsupport;
	const uint32_t kind = (uint32_t)st.value >> 16 & 0xFF;
	const bool twotap = kind == 0x20 || kind == 0x24 || kind == 0x28 || kind == 0x2C;
	// Two channels are used only if distribution is on and the given stream has two taps;
	// otherwise the answer is 1.
	count = (m_stateflags & STATE_DISTRIBUTION) && twotap ? 2 : 1;
	return 1;
}

int grabber_phoenix::support_outputdata_orientation(int &value)
{
	// The answer is 5, or 7 on a board that can mirror lines.
	value = 5 + (m_channel->is_support_outputdata_orientation_mirror() ? 2 : 0);
	return 1;
}
