// The channels of a camera's properties, asked past their end: through the
// public header or over a view, each property the walk gives (the elements
// of arrays too) is read, written, set-and-got and asked for its attribute
// record at the channel after its last (channel 1 of a property without
// channels; a property whose channels are kept apart has those its copies
// give). Each answers ZELOERR_INVALIDCHANNEL, the camera is sent nothing
// and the values of the property's channels stay as they were.
#pragma once

#include <gtest/gtest.h>

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "zeloapi4.h"

namespace zelotest {

// The property calls of one camera, through whichever surface a test has,
// and what its camera was sent so far.
struct propertycalls
{
	std::function<int(int32_t &id, int32_t option)> next;
	std::function<int(ZELOPROP_ATTR &attr)> attr;
	std::function<int(int32_t id, double &value)> get;
	std::function<int(int32_t id, double value)> set;
	std::function<int(int32_t id, double &value)> setget;
	std::function<size_t()> sent;
};

// The calls of a view in process, as the device makes them for an
// application; `sent` counts what its camera was sent.
template <class VIEW>
propertycalls view_propertycalls(VIEW &view, std::function<size_t()> sent)
{
	propertycalls calls;
	calls.next = [&view](int32_t &id, int32_t option) {
		int next = 0;
		const int r = view.getnextpropertyid(id, next, option, 0);
		if (r == 1)
			id = next;
		return r;
	};
	calls.attr = [&view](ZELOPROP_ATTR &attr) { return view.propertyattr(&attr, (int)sizeof attr, 0); };
	calls.get = [&view](int32_t id, double &value) { return view.get_propertyvalue(id, value, 0, 0); };
	calls.set = [&view](int32_t id, double value) { return view.set_propertyvalue(id, value, 0, 0); };
	calls.setget = [&view](int32_t id, double &value) { return view.setget_propertyvalue(id, value, 0, 0); };
	calls.sent = std::move(sent);
	return calls;
}

// The calls through the public header of a loaded front (zelotest::ApiFront
// or a rig made on it) on the open camera `h`.
template <class FRONT>
propertycalls front_propertycalls(FRONT &front, HZELO h, std::function<size_t()> sent)
{
	auto next = front.template fn<decltype(&::zeloprop_getnextid)>("zeloprop_getnextid");
	auto attr = front.template fn<decltype(&::zeloprop_getattr)>("zeloprop_getattr");
	auto get = front.template fn<decltype(&::zeloprop_getvalue)>("zeloprop_getvalue");
	auto set = front.template fn<decltype(&::zeloprop_setvalue)>("zeloprop_setvalue");
	auto setget = front.template fn<decltype(&::zeloprop_setgetvalue)>("zeloprop_setgetvalue");
	propertycalls calls;
	calls.next = [next, h](int32_t &id, int32_t option) { return (int)next(h, &id, option); };
	calls.attr = [attr, h](ZELOPROP_ATTR &a) { return (int)attr(h, &a); };
	calls.get = [get, h](int32_t id, double &v) { return (int)get(h, id, &v); };
	calls.set = [set, h](int32_t id, double v) { return (int)set(h, id, v); };
	calls.setget = [setget, h](int32_t id, double &v) { return (int)setget(h, id, &v, 0); };
	calls.sent = std::move(sent);
	return calls;
}

struct channelproperty
{
	int32_t id;
	int channels;
	bool operator==(const channelproperty &o) const { return id == o.id && channels == o.channels; }
};

// The properties with channels of a dual-energy line camera of four taps
// (the gen-1 K77048-01 with its tap gain unit, the gen-2 K27160-30-50A), in
// the walk's order: the four gains of TAPCALIB GAIN, the sub-array's
// position and size, the two stability values, and each channel's image
// width and top offset.
inline std::vector<channelproperty> dualenergy_linecamera_channels()
{
	return {
		{ 0x00381000, 2 }, { 0x00381010, 2 }, { 0x00381020, 2 }, { 0x00381030, 2 },
		{ ZELO_IDPROP_SUBARRAYHPOS, 2 }, { ZELO_IDPROP_SUBARRAYHSIZE, 2 },
		{ ZELO_IDPROP_DARKCALIBSTABLEMAXINTENSITY, 2 }, { ZELO_IDPROP_SHADINGCALIBSTABLEMININTENSITY, 2 },
		{ ZELO_IDPROP_IMAGEWIDTH, 2 }, { ZELO_IDPROP_IMAGETOPOFFSETBYTES, 2 },
	};
}

inline void PrintTo(const channelproperty &p, std::ostream *os)
{
	*os << "0x" << std::hex << p.id << std::dec << " with " << p.channels << " channels";
}

inline int attribute_record(const propertycalls &calls, int32_t id, ZELOPROP_ATTR &attr)
{
	memset(&attr, 0, sizeof attr);
	attr.size = sizeof attr;
	attr.iProp = id;
	return calls.attr(attr);
}

// Every property the walk gives, the later elements of arrays too, in the
// walk's order.
inline std::vector<int32_t> walked_properties(const propertycalls &calls)
{
	std::vector<int32_t> ids;
	int32_t id = 0;
	while (ids.size() < 20000 && calls.next(id, 0) == 1) {
		ids.push_back(id);
		ZELOPROP_ATTR attr;
		if (attribute_record(calls, id, attr) < 0 || !(attr.attribute2 & 0x08000000))
			continue;
		int32_t element = id;
		while (ids.size() < 20000 && calls.next(element, 4) == 1)
			ids.push_back(element);
	}
	return ids;
}

// The values of channels 0..channels of a readable property that does not
// change by itself, each with the code of its read.
inline std::vector<std::pair<int, double>> channel_values(const propertycalls &calls, int32_t id, int channels)
{
	std::vector<std::pair<int, double>> out;
	for (int c = 0; c <= channels; c++) {
		double v = -1;
		const int r = calls.get(id | c, v);
		out.emplace_back(r, v);
	}
	return out;
}

// Asks each walked property for the channel after its last and expects the
// refusals; answers the properties with channels.
inline std::vector<channelproperty> expect_channels_refused(const propertycalls &calls)
{
	const std::vector<int32_t> ids = walked_properties(calls);
	EXPECT_FALSE(ids.empty());
	const std::set<int32_t> known(ids.begin(), ids.end());
	std::vector<channelproperty> withchannels;
	for (int32_t id : ids) {
		ZELOPROP_ATTR attr;
		if (attribute_record(calls, id, attr) < 0)
			continue;
		int channels = (attr.attribute & ZELOPROP_ATTR_HASCHANNEL) ? attr.nMaxChannel : 0;
		// Channels kept apart (second attribute 0x40000) may be copies of
		// their own without channels declared: those the record names.
		ZELOPROP_ATTR copy;
		if (channels == 0 && (attr.attribute2 & 0x40000))
			while (channels < 15 && attribute_record(calls, id | (channels + 1), copy) > 0)
				channels++;
		if (channels > 0)
			withchannels.push_back({ id, channels });
		const int past = channels + 1;
		// A row of its own may hold those low bits (0x410B11 beside
		// 0x410B10); an id has no channel past 15.
		if (past > 15 || known.count(id | past) || (id & 0xF) != 0)
			continue;
		SCOPED_TRACE(testing::Message() << "property 0x" << std::hex << id << std::dec << ", channel " << past);
		const bool steady = (attr.attribute & 0x10000) && !(attr.attribute & 0x80000);
		const std::vector<std::pair<int, double>> before = steady ? channel_values(calls, id, channels)
									  : std::vector<std::pair<int, double>>();
		const size_t sent = calls.sent();
		// A value the property takes, another than its own where it can.
		double value = attr.valuemin;
		if (!before.empty() && before[0].first == 1 && before[0].second == value)
			value = attr.valuemax;

		double read = -1;
		EXPECT_EQ((int)ZELOERR_INVALIDCHANNEL, calls.get(id | past, read));
		EXPECT_EQ(-1, read);
		EXPECT_EQ((int)ZELOERR_INVALIDCHANNEL, calls.set(id | past, value));
		double taken = value;
		EXPECT_EQ((int)ZELOERR_INVALIDCHANNEL, calls.setget(id | past, taken));
		EXPECT_EQ(value, taken);
		ZELOPROP_ATTR past_attr;
		EXPECT_EQ((int)ZELOERR_INVALIDCHANNEL, attribute_record(calls, id | past, past_attr));
		EXPECT_EQ(sent, calls.sent()) << "the camera was sent something";
		if (steady)
			EXPECT_EQ(before, channel_values(calls, id, channels));
	}
	return withchannels;
}

// The properties whose channels are kept apart (the sub-array's position and
// width, each channel's image width and top offset) hold in each channel's
// copy what the view derives for it, and the copies take no writes: a write
// or a set-and-get of a channel with another value its copy's range holds
// answers ZELOERR_NOTWRITABLE, the value it holds is taken as written, the
// camera is sent nothing and no channel's value moves. Answers how many
// channel copies were written.
inline int expect_channelcopies_readonly(const propertycalls &calls, const std::vector<channelproperty> &props)
{
	int copies = 0;
	for (const channelproperty &p : props) {
		if (p.id != ZELO_IDPROP_SUBARRAYHPOS && p.id != ZELO_IDPROP_SUBARRAYHSIZE &&
		    p.id != ZELO_IDPROP_IMAGEWIDTH && p.id != ZELO_IDPROP_IMAGETOPOFFSETBYTES)
			continue;
		for (int c = 1; c <= p.channels; c++) {
			SCOPED_TRACE(testing::Message() << "property 0x" << std::hex << p.id << std::dec << ", channel " << c);
			ZELOPROP_ATTR copy;
			if (attribute_record(calls, p.id | c, copy) <= 0) {
				ADD_FAILURE() << "no attribute record";
				continue;
			}
			EXPECT_EQ(0, copy.attribute & ZELOPROP_ATTR_WRITABLE);
			const std::vector<std::pair<int, double>> before = channel_values(calls, p.id, p.channels);
			const double held = before[(size_t)c].second;
			const double other = copy.valuemin != held ? copy.valuemin : copy.valuemax;
			if (other == held)
				continue;
			const size_t sent = calls.sent();
			EXPECT_EQ((int)ZELOERR_NOTWRITABLE, calls.set(p.id | c, other));
			double taken = other;
			EXPECT_EQ((int)ZELOERR_NOTWRITABLE, calls.setget(p.id | c, taken));
			if (held >= copy.valuemin && held <= copy.valuemax) {
				EXPECT_EQ(1, calls.set(p.id | c, held));
				taken = held;
				EXPECT_EQ(1, calls.setget(p.id | c, taken));
				EXPECT_EQ(held, taken);
			}
			EXPECT_EQ(sent, calls.sent()) << "the camera was sent something";
			EXPECT_EQ(before, channel_values(calls, p.id, p.channels));
			copies++;
		}
	}
	return copies;
}

} // namespace zelotest
