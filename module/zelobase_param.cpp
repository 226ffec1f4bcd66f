/*
 * Old-interface parameter blocks and one-value calls, translated into
 * property reads and writes on the device itself (interface flag 1), so that
 * every view answers them without code of its own.
 */
#include "zelobase.h"

#include <string.h>

#include "deverr.h"
#include "recordfield.h"
#include "paramblocktable.h"

namespace {

using recordfield::rd32;
using recordfield::rdd;
using recordfield::wr32;
using recordfield::wrd;

// The leading hex digit matters: setgetparam folds errors differently for ids that start with 8,
// whose handlers take no mode, than for those that start with C. The unsigned base lets the
// enumerators hold ids with the top bit set.
enum : uint32_t {
	BLOCK_FEATURE_INQ = 0x800001A1,
	BLOCK_SUBARRAY_INQ = 0x800001A2,
	BLOCK_READOUTTIME = 0x800001A3,
	BLOCK_SCANSPEED_INQ = 0x800001A4,
	BLOCK_GATING_INQ = 0x800001A5,
	BLOCK_FEATURE = 0xC00001E1,
	BLOCK_SUBARRAY = 0xC00001E2,
	BLOCK_SCANSPEED = 0xC00001E4,
	BLOCK_GATING = 0xC00001E5,
	BLOCK_RGBRATIO = 0xC00481E2,
	BLOCK_IPADDR = 0xC00481E6,
};

enum {
	PROP_SENSORMODE = 0x00400210,
	PROP_BINNING = 0x00401110,
	PROP_TRIGGERPOLARITY = 0x00100220,
	PROP_IMAGEWIDTH = 0x00420210,
	PROP_IMAGEHEIGHT = 0x00420220,
	PROP_IMAGEROWBYTES = 0x00420230,
	PROP_BITPERCHANNEL = 0x00420130,
	PROP_BITDEPTHALIGNMENT = 0x00420260,
	PROP_PIXELTYPE = 0x00420270,
};

/* Ends of the members that lie behind a block's minimum size. */
enum {
	LINEMODE_END = 24,	/* scan speed blocks: the line-mode word */
	RGBRATIO_END = 64,	/* RGB ratio: the three gain ratios */
};

} // namespace

// Finds the block in the table, checks it, hands it to its handler and then settles the result.
// Mode is 1 to set, 2 to get and 3 for both. Handlers may read up to the table's minimum without
// checking; members behind it need a test against n.
int zelobase::setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode)
{
	if (block == nullptr)
		return deverr::INVALIDPARAM;
	// The usable length is the smaller of what the caller passed and what the block claims, so
	// neither one alone can extend it.
	int n = bytes < block->cbSize ? bytes : block->cbSize;
	const paramblockdef *def = g_paramblocks;
	while (def->id != 0 && def->id != block->id)
		def++;
	int r;
	if (def->id == 0)
		r = deverr::UNKNOWNPARAMID;
	else if ((def->getonly && mode != 2) || n < def->minimum || mode < 1 || mode > 3)
		r = deverr::INVALIDPARAM;
	else {
		switch (def->id) {
		case BLOCK_FEATURE_INQ: r = getparam_featureinq(block, n); break;
		case BLOCK_SUBARRAY_INQ: r = getparam_subarrayinq(block, n); break;
		case BLOCK_READOUTTIME: r = framereadouttime(block); break;
		case BLOCK_SCANSPEED_INQ: r = scanspeedinq(block, n); break;
		case BLOCK_GATING_INQ: r = getparam_gatinginq(block, n); break;
		case BLOCK_FEATURE: r = setgetparam_feature(block, n, mode); break;
		case BLOCK_SUBARRAY: r = setgetparam_subarray(block, n, mode); break;
		case BLOCK_SCANSPEED: r = scanspeed(block, n, mode); break;
		case BLOCK_GATING: r = setgetparam_gating(block, n, mode); break;
		case BLOCK_RGBRATIO: r = setgetparam_rgbratio(block, n, mode); break;
		default: r = setgetparam_ipaddr(block, n, mode); break;
		}
	}

	// Any call that could have written refreshes the properties, a plain get does not. The
	// unknown-id result takes this path too and is returned as it is, whether it comes from the
	// lookup or from a handler.
	if (r >= 0 || r == deverr::UNKNOWNPARAMID) {
		if (mode != 2)
			update_properties(0);
		return r;
	}
	if (def->id == BLOCK_IPADDR)
		return r;
	// An invalid-parameter result from a settable block is returned unchanged, with the RGB ratio
	// block as the exception. For the others it can become "not supported" below, if option bit 1
	// is set.
	bool foldable = (def->id & 0xF0000000) == 0x80000000 || def->id == BLOCK_RGBRATIO ||
			r != deverr::INVALIDPARAM;
	if (def->id == 0 || !foldable)
		return r;
	switch (r) {
	case deverr::NOTIMPLEMENT:
	case deverr::NOTSUPPORT:
	case deverr::INVALIDVALUE:
	case deverr::INVALIDPROPERTYID:
	case deverr::WRONGPROPERTYVALUE:
		return deverr::NOTSUPPORT;
	case deverr::INVALIDPARAM:
		return (m_optionbits & 1) ? deverr::NOTSUPPORT : r;
	default:
		return r;
	}
}

// The output flag and the double at offset 16 are written only on success, so a failed call leaves
// the block as it came.
int zelobase::framereadouttime(_ZELO_HDR_PARAM *block)
{
	double seconds = 0;
	int r = getvalue_framereadouttime(seconds);
	if (r >= 0) {
		wrd(block, 16, seconds);
		block->outputflag = 1;
	}
	return r;
}

int zelobase::scanspeedinq(_ZELO_HDR_PARAM *block, int n)
{
	int askmax, askline;
	if (block->inputflag == 0) {
		askmax = 1;
		// Without an input flag the line mode counts as asked for only if the block is long enough
		// to hold its word, so short blocks still work.
		askline = n > 23;
	} else {
		askmax = block->inputflag & 1;
		askline = (block->inputflag & 2) != 0;
	}
	/* The line-mode word lies behind the block's minimum. */
	if (askline && n < LINEMODE_END)
		return deverr::INVALIDPARAM;
	int out = 0;
	bool gotmax = false;
	if (askmax) {
		int32_t max = 0;
		if (getvalue_scanspeedmax(max) >= 0) {
			wr32(block, 16, max);
			out |= 1;
			gotmax = true;
		}
	}
	if (n > 23) {
		double linemode = 2.0;
		// The line-mode word is filled whenever there is room for it, asked for or not. It is 1 if
		// the device would accept sensor mode 2, which is queried and not set.
		wr32(block, 20, query_propertyvalue(1, PROP_SENSORMODE, linemode, 0) >= 0 ? 1 : 0);
	}
	// Once the line mode was asked for, the call succeeds even if the maximum speed could not be
	// read; bit 1 in the output flag tells whether it was.
	if (askline) {
		out |= 2;
		block->outputflag = out;
		return 1;
	}
	block->outputflag = out;
	return gotmax ? 1 : deverr::NOTSUPPORT;
}

// The result is that of the last step that ran, while the output flag collects the parts that were
// served. If the input flag has neither bit 1 nor bit 2, no step runs and the initial unknown-id
// result is returned.
int zelobase::scanspeed(_ZELO_HDR_PARAM *block, int n, int mode)
{
	int input = block->inputflag ? block->inputflag : 1;
	if ((input & 2) && n < LINEMODE_END)
		return deverr::INVALIDPARAM;
	int out = 0;
	int r = deverr::UNKNOWNPARAMID;
	bool skipset = false;
	if (mode & 1) {
		if (input & 1) {
			r = setvalue_scanspeed(rd32(block, 16));
			if (r >= 0)
				out |= 1;
		}
		if (input & 2) {
			int32_t word = rd32(block, 20);
			if (word == 0 || word == 1) {
				// The word 0 or 1 maps to sensor mode 1 or 2, and the read half maps it back.
				// Other words are refused without a write.
				r = set_propertyvalue(1, PROP_SENSORMODE, word ? 2.0 : 1.0, 0);
				if (r >= 0)
					out |= 2;
			} else {
				r = deverr::INVALIDPARAM;
				skipset = true;
			}
		}
	}
	(void)skipset;
	if (mode & 2) {
		if (input & 1) {
			int32_t speed = 0;
			r = getvalue_scanspeed(speed);
			if (r >= 0) {
				wr32(block, 16, speed);
				out |= 1;
			}
		}
		if (input & 2) {
			double sensormode = 0;
			r = get_propertyvalue(1, PROP_SENSORMODE, sensormode, 0);
			wr32(block, 20, (r >= 0 && sensormode == 2.0) ? 1 : 0);
			if (r >= 0)
				out |= 2;
		}
	}
	block->outputflag = out;
	return r;
}

int zelobase::setgetparam_rgbratio(_ZELO_HDR_PARAM *block, int n, int mode)
{
	/* A block long enough for the exposure ratios only serves them by
	 * default; gain ratios asked of it are refused before anything is set. */
	int input = block->inputflag ? block->inputflag : (n >= RGBRATIO_END ? 3 : 1);
	if ((input & 2) && n < RGBRATIO_END)
		return deverr::INVALIDPARAM;
	// The attribute of this one property decides for the whole block: without bit 0x00100000
	// neither ratio group is touched.
	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = (int32_t)0x801F0110;
	if (propertyattr(1, &attr, sizeof(attr)) < 0 || !(attr.attribute & 0x00100000))
		return deverr::NOTSUPPORT;
	static const int exposure[3] = { (int)0x801F0111, (int)0x801F0112, (int)0x801F0113 };
	static const int gain[3] = { (int)0x80300121, (int)0x80300122, (int)0x80300123 };
	int out = 0;
	if (mode & 1) {
		for (int part = 0; part < 2; part++) {
			if (!(input & (1 << part)))
				continue;
			const int *ids = part ? gain : exposure;
			// Each group is three doubles: the exposure ratios start at 16, the gain ratios at 40
			// and end at 64, which is RGBRATIO_END.
			int base = 16 + part * 24;
			bool any = false;
			// Three negative values mean "leave this group alone", and its output bit stays clear.
			// A single value of 0 or more is enough to write all three, negative ones included.
			for (int i = 0; i < 3; i++)
				any = any || rdd(block, base + i * 8) >= 0;
			if (!any)
				continue;
			for (int i = 0; i < 3; i++) {
				int r = set_propertyvalue(1, ids[i], rdd(block, base + i * 8), 0);
				if (r < 0)
					return r;
			}
			out |= 1 << part;
		}
	}
	if (mode & 2) {
		for (int part = 0; part < 2; part++) {
			if (!(input & (1 << part)))
				continue;
			const int *ids = part ? gain : exposure;
			int base = 16 + part * 24;
			for (int i = 0; i < 3; i++) {
				double v = 0;
				int r = get_propertyvalue(1, ids[i], v, 0);
				if (r < 0)
					return r;
				wrd(block, base + i * 8, v);
			}
			out |= 1 << part;
		}
	}
	block->outputflag = out;
	return 1;
}

// Copies the block into the record that the view works on and back again. The first record word
// carries the input flag in and becomes the output flag, as the view leaves it. With mode 3 the
// address is set first and then read back into the block.
int zelobase::setgetparam_ipaddr(_ZELO_HDR_PARAM *block, int, int mode)
{
	/* The view's record: kind word, address kind, four address words. */
	int32_t rec[6];
	int32_t kind = block->inputflag ? block->inputflag : 30;
	rec[0] = kind;
	rec[1] = rd32(block, 16);
	for (int i = 0; i < 4; i++)
		rec[2 + i] = rd32(block, 20 + i * 4);
	if (mode & 1) {
		int r = set_ipaddr(rec);
		if (r < 0)
			return r;
		if (!(mode & 2)) {
			block->outputflag = rec[0];
			return 1;
		}
	}
	if (mode & 2) {
		int32_t got[6] = { kind, rd32(block, 16), 0, 0, 0, 0 };
		int r = get_ipaddr(got);
		if (r < 0)
			return r;
		for (int i = 0; i < 4; i++)
			wr32(block, 20 + i * 4, got[2 + i]);
		block->outputflag = got[0];
		return 1;
	}
	block->outputflag = 0;
	return 1;
}

int zelobase::setgetparam_gating(_ZELO_HDR_PARAM *block, int, int mode)
{
	/* The view's record: flags, mode, a zero word, three doubles. */
	struct {
		int32_t flags;
		int32_t mode;
		int32_t zero;
		int32_t pad;
		// The padding word puts the doubles at offset 16, on an 8-byte boundary. The view gets
		// this record by address, so its layout must stay as it is.
		double values[3];
	} rec;
	memset(&rec, 0, sizeof(rec));
	rec.flags = block->inputflag;
	rec.mode = rd32(block, 16);
	for (int i = 0; i < 3; i++)
		rec.values[i] = rdd(block, 24 + i * 8);
	if (mode == 1 || mode == 3) {
		int r = set_gatingvalue(&rec);
		if (r < 0)
			return r;
		if (mode == 1) {
			block->outputflag = rec.flags;
			return 1;
		}
	}
	if (mode == 2 || mode == 3) {
		// The record is cleared before the read, so what was just set cannot pass for an answer
		// when both are asked for; only the input flag is carried over.
		memset(&rec, 0, sizeof(rec));
		rec.flags = block->inputflag;
		int r = get_gatingvalue(&rec);
		if (r < 0)
			return r;
		wr32(block, 16, rec.mode);
		for (int i = 0; i < 3; i++)
			wrd(block, 24 + i * 8, rec.values[i]);
		block->outputflag = rec.flags;
		return 1;
	}
	block->outputflag = 0;
	return 1;
}

int zelobase::getparam_gatinginq(_ZELO_HDR_PARAM *block, int)
{
	int32_t mask = 0;
	// A device that cannot name its gating triggers answers as if the block id were unknown, and
	// setgetparam passes that result on unchanged.
	if (getvalue_gating_supporttrigger(mask) < 0)
		return deverr::UNKNOWNPARAMID;
	int input = block->inputflag;
	int32_t trigger = rd32(block, 16);
	// Trigger 0 given on purpose asks which triggers are supported: the mask goes back in the same
	// word and no attributes are read.
	if ((input & 2) && trigger == 0) {
		block->outputflag |= 2;
		wr32(block, 16, mask);
		return 96;
	}
	// If the caller names no trigger, the one currently set on the device is used.
	if (!(input & 2)) {
		int r = getvalue_triggermode(trigger);
		if (r < 0)
			return r;
	}
	// Trigger 1 stands for all supported ones and is widened to the whole mask. If the trigger is
	// not in the mask, the call still succeeds, with an output flag of 0.
	int32_t mode = trigger == 1 ? mask : trigger;
	int out = 0;
	if (mask & mode) {
		/* Attribute record: flags, mode, capability, then six 8-byte values. */
		struct {
			int32_t flags;
			int32_t mode;
			int32_t capability;
			int32_t pad;
			double values[6];
		} attr;
		memset(&attr, 0, sizeof(attr));
		attr.flags = input;
		attr.mode = mode;
		if (get_gatingattr(&attr) >= 0) {
			if (input & 1) {
				wr32(block, 20, attr.capability);
				out |= 1;
			}
			for (int i = 0; i < 6; i++) {
				// Bit 0x20 belongs to the double at offset 48 and each further bit to the next
				// one, up to 0x400 at offset 88; that one ends at 96, the value returned.
				int bit = 0x20 << i;
				if (input & bit) {
					memcpy((char *)block + 48 + i * 8, &attr.values[i], 8);
					out |= bit;
				}
			}
		}
	}
	block->outputflag = out;
	return 96;
}

// The caller's variable changes only if the read succeeds.
int zelobase::getvalue_binning(int32_t &binning)
{
	int v = 0;
	int r = get_propertyvalue_long(PROP_BINNING, v, 0);
	if (r >= 0)
		binning = v;
	return r;
}

int zelobase::setvalue_binning(int binning)
{
	int r = set_propertyvalue(1, PROP_BINNING, binning, 0);
	// The one-value setters do not pass through setgetparam, so they refresh the properties
	// themselves, and only after a successful write.
	if (r >= 0)
		update_properties(0);
	return r;
}

int zelobase::setvalue_triggerpolarity(int polarity)
{
	if (polarity != 0 && polarity != 1)
		return deverr::INVALIDPARAM;
	// The old values 0 and 1 are the property values 1 and 2; the getter below turns them back and
	// refuses anything else.
	int r = set_propertyvalue(1, PROP_TRIGGERPOLARITY, polarity ? 2.0 : 1.0, 0);
	if (r >= 0)
		update_properties(0);
	return r;
}

int zelobase::getvalue_triggerpolarity(int32_t &polarity)
{
	double v = 0;
	int r = get_propertyvalue(1, PROP_TRIGGERPOLARITY, v, 0);
	if (r < 0)
		return r;
	if (v == 1.0)
		polarity = 0;
	else if (v == 2.0)
		polarity = 1;
	else
		return deverr::INVALIDPARAM;
	return r;
}

// Always returns 1. A size that cannot be read leaves the caller's variable as it was, so callers
// should set both beforehand.
int zelobase::getbitssize(int32_t &width, int32_t &height)
{
	int v;
	if (get_propertyvalue_long(PROP_IMAGEWIDTH, v, 0) >= 0)
		width = v;
	if (get_propertyvalue_long(PROP_IMAGEHEIGHT, v, 0) >= 0)
		height = v;
	return 1;
}

int zelobase::getdatasize(int32_t &width, int32_t &height)
{
	return getbitssize(width, height);
}

int zelobase::getvalue_rowbytes(int32_t &rowbytes)
{
	int v = 0;
	int r = get_propertyvalue_long(PROP_IMAGEROWBYTES, v, 0);
	if (r >= 0)
		rowbytes = v;
	return r;
}

// Gives the largest pixel value, chosen in turn by data type, bit alignment and bits per channel.
int zelobase::getdatarange(int32_t &max)
{
	int32_t type = 0;
	int r = getvalue_datatype(type);
	// Some pixel formats have no old data type. Pixel types 3 and 5 are still handled, as type 4,
	// which is not in the 255 list and so goes on to the bit depth; others keep the error.
	if (r == deverr::NEWAPIREQUIRED) {
		int pixeltype = 0;
		if (get_propertyvalue_long(PROP_PIXELTYPE, pixeltype, 0) < 0 || (pixeltype != 3 && pixeltype != 5))
			return deverr::NEWAPIREQUIRED;
		type = 4;
		r = 1;
	} else if (r < 0) {
		return r;
	}
	if (type == 1 || type == 0x10 || type == 0x400 || type == 0x40000) {
		max = 255;
		return r;
	}
	int alignment = 0;
	// With alignment 2 the full 16-bit range is reported, whatever the number of bits per channel.
	if (get_propertyvalue_long(PROP_BITDEPTHALIGNMENT, alignment, 0) >= 0 && alignment == 2) {
		max = 0xFFFF;
		return r;
	}
	int bits = 0;
	get_propertyvalue_long(PROP_BITPERCHANNEL, bits, 0);
	// 12 bits give (1 << 12) - 1 = 4095. The bounds keep the shift inside a signed int, and a
	// depth that cannot be read stays 0 and gives a maximum of 0.
	max = (bits > 0 && bits < 31) ? (1 << bits) - 1 : 0;
	return r;
}
