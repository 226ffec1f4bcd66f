/*
 * Features by name: the value and attribute records the GenICam view hands
 * its grabber (zero-filled, then the fields it sets), the typed get, set and
 * attribute operations over them, the tests of enumeration entries and the
 * two value maps that translate "TriggerSource" entries into the values of
 * "TRIGGER CONNECTOR" and "TRIGGER ENABLE SOURCE".
 *
 * Every operation answers 1 or 0; the caller chooses the error code. Texts a
 * camera sends may fill their fields unterminated: they are read only up to
 * the field's end.
 */
#include "viewgenicam.h"

#include <string.h>

#include "grabbase3.h"

namespace {

// Entries of one enumeration the view reads at most: a camera's count
// beyond this is not believed.
const int MAXENTRIES = 4096;

// Starts a value record: the whole record is cleared, then size, name and type go in through the
// head at its start. The name is copied without its terminator, so callers run it through
// name_fits first; the cleared bytes behind it end the text.
template <typename R> void param_head(R &rec, const char *name, int32_t type)
{
	memset(&rec, 0, sizeof(rec));
	GICParamHead &h = reinterpret_cast<GICParamHead &>(rec);
	h.size = (int32_t)sizeof(rec);
	memcpy(h.name, name, strlen(name));
	h.type = type;
}

// The same start for attribute records, whose head is GICAttrHead. The attribute getters admit
// names of up to 255 characters, where the value operations stop at 127.
template <typename R> void attr_head(R &rec, const char *name, int32_t type)
{
	memset(&rec, 0, sizeof(rec));
	GICAttrHead &h = reinterpret_cast<GICAttrHead &>(rec);
	h.size = (int32_t)sizeof(rec);
	memcpy(h.name, name, strlen(name));
	h.type = type;
}

// The strict comparison keeps one byte for the terminator: 127 characters fit a field of 128, 128
// do not. A null name is refused too, so callers can pass their argument on unchecked.
bool name_fits(const char *name, size_t field)
{
	return name != nullptr && strlen(name) < field;
}

// A text field of a record into the caller's buffer: at most 127
// characters, cut to the caller's size less one; an empty text clears all
// `size` bytes.
void copy_out(char *text, int size, const char *field, size_t fieldbytes)
{
	if (text == nullptr || size <= 0)
		return;
	size_t n = strnlen(field, fieldbytes);
	if (n > 127)
		n = 127;
	if (n == 0) {
		memset(text, 0, (size_t)size);
		return;
	}
	// With a size of 16, a text of 20 characters is cut to 15 and text[15] takes the terminator. A
	// size of 1 leaves just an empty text.
	if (n > (size_t)size - 1)
		n = (size_t)size - 1;
	memcpy(text, field, n);
	text[n] = '\0';
}

// The entry name (128 bytes, maybe unterminated) equals text.
bool entry_is(const char *field, const char *text)
{
	// Comparing the lengths first keeps "Line1" apart from "Line10" and holds memcmp inside the
	// field even when all 128 bytes are in use.
	const size_t n = strnlen(field, 128);
	return strlen(text) == n && memcmp(field, text, n) == 0;
}

} // namespace

/*
 * Values.
 */

int viewgenicam::genicam_setvalue_integer(const char *name, int64_t v)
{
	// The setters share this pattern: refuse a missing grabber or an unfit name, fill a cleared
	// record, then turn the grabber's code into 1 (zero or more) or 0 (negative). A refused name
	// and a failed write therefore look the same to the caller.
	if (m_grabber == nullptr || !name_fits(name, 128))
		return 0;
	alignas(8) GICParamInteger rec;
	param_head(rec, name, GICTYPE_INTEGER);
	rec.value = v;
	return m_grabber->set_genicam_feature_value(reinterpret_cast<GICParamHdr *>(&rec)) >= 0;
}

int viewgenicam::genicam_setvalue_float(const char *name, float v)
{
	if (m_grabber == nullptr || !name_fits(name, 128))
		return 0;
	alignas(8) GICParamFloat rec;
	param_head(rec, name, GICTYPE_FLOAT);
	// The record holds a double, so the camera side sees the widened float: 0.1f goes out as about
	// 0.1000000015, not 0.1.
	rec.value = (double)v;
	return m_grabber->set_genicam_feature_value(reinterpret_cast<GICParamHdr *>(&rec)) >= 0;
}

int viewgenicam::genicam_setvalue_boolean(const char *name, bool v)
{
	if (m_grabber == nullptr || !name_fits(name, 128))
		return 0;
	alignas(8) GICParamBoolean rec;
	param_head(rec, name, GICTYPE_BOOLEAN);
	rec.value = v ? 1 : 0;
	return m_grabber->set_genicam_feature_value(reinterpret_cast<GICParamHdr *>(&rec)) >= 0;
}

// Sets an enumeration by entry name. The entry text has to pass the same length test as the
// feature name, since it is also copied without its terminator.
int viewgenicam::genicam_setvalue_enumeration(const char *name, const char *text)
{
	if (m_grabber == nullptr || !name_fits(name, 128) || !name_fits(text, 128))
		return 0;
	alignas(8) GICParamEnumeration rec;
	param_head(rec, name, GICTYPE_ENUMERATION);
	// The form marks the entry text as the part that counts; the numeric value stays at the zero
	// from param_head.
	rec.form = GICENUMFORM_NAME;
	memcpy(rec.entry, text, strlen(text));
	return m_grabber->set_genicam_feature_value(reinterpret_cast<GICParamHdr *>(&rec)) >= 0;
}

// A command has no value to fill in, so the head alone goes through the same set call as the other
// types.
int viewgenicam::genicam_setvalue_command(const char *name)
{
	if (m_grabber == nullptr || !name_fits(name, 128))
		return 0;
	alignas(8) GICParamCommand rec;
	param_head(rec, name, GICTYPE_COMMAND);
	return m_grabber->set_genicam_feature_value(reinterpret_cast<GICParamHdr *>(&rec)) >= 0;
}

// The getters fill the same kind of record and let the grabber complete it. The integer, float and
// boolean getters write v only on success, so a default the caller put there survives a failure.
int viewgenicam::genicam_getvalue_integer(const char *name, int64_t &v)
{
	if (m_grabber == nullptr || !name_fits(name, 128))
		return 0;
	alignas(8) GICParamInteger rec;
	param_head(rec, name, GICTYPE_INTEGER);
	if (m_grabber->get_genicam_feature_value(reinterpret_cast<GICParamHdr *>(&rec)) < 0)
		return 0;
	v = rec.value;
	return 1;
}

int viewgenicam::genicam_getvalue_float(const char *name, float &v)
{
	if (m_grabber == nullptr || !name_fits(name, 128))
		return 0;
	alignas(8) GICParamFloat rec;
	param_head(rec, name, GICTYPE_FLOAT);
	if (m_grabber->get_genicam_feature_value(reinterpret_cast<GICParamHdr *>(&rec)) < 0)
		return 0;
	// Narrowing to float keeps about seven significant digits: 16777217 comes back as 16777216.
	v = (float)rec.value;
	return 1;
}

int viewgenicam::genicam_getvalue_boolean(const char *name, bool &v)
{
	if (m_grabber == nullptr || !name_fits(name, 128))
		return 0;
	alignas(8) GICParamBoolean rec;
	param_head(rec, name, GICTYPE_BOOLEAN);
	if (m_grabber->get_genicam_feature_value(reinterpret_cast<GICParamHdr *>(&rec)) < 0)
		return 0;
	v = rec.value != 0;
	return 1;
}

// A null text or a size of 0 still answers 1 when the read succeeds, because copy_out then does
// nothing.
int viewgenicam::genicam_getvalue_string(const char *name, char *text, int size)
{
	if (m_grabber == nullptr || !name_fits(name, 128))
		return 0;
	alignas(8) GICParamString rec;
	param_head(rec, name, GICTYPE_STRING);
	if (m_grabber->get_genicam_feature_value(reinterpret_cast<GICParamHdr *>(&rec)) < 0)
		return 0;
	copy_out(text, size, rec.value, sizeof(rec.value));
	return 1;
}

int viewgenicam::genicam_getvalue_enumeration(const char *name, int64_t &v, char *text, int size)
{
	if (m_grabber == nullptr || !name_fits(name, 128))
		return 0;
	alignas(8) GICParamEnumeration rec;
	param_head(rec, name, GICTYPE_ENUMERATION);
	// Both forms are requested, but the grabber may change the field in its reply, so the form is
	// tested again below.
	rec.form = GICENUMFORM_BOTH;
	if (m_grabber->get_genicam_feature_value(reinterpret_cast<GICParamHdr *>(&rec)) < 0)
		return 0;
	// An output the reply does not cover keeps what the caller had in it, although the answer is
	// still 1. Callers should therefore preset both v and text.
	if (rec.form == GICENUMFORM_BOTH || rec.form == GICENUMFORM_VALUE)
		v = rec.value;
	if (rec.form == GICENUMFORM_BOTH || rec.form == GICENUMFORM_NAME)
		copy_out(text, size, rec.entry, sizeof(rec.entry));
	return 1;
}

/*
 * Attributes: copied to the caller field by field, so that a caller's record
 * keeps its own name.
 */

int viewgenicam::genicam_getattr(const char *name, GICAttrHead *attr)
{
	// Asks for the plain type, which suits a feature of unknown kind. A feature that is reported
	// but not implemented answers 0 just like a failed call, and then the caller's record is left
	// as it was.
	if (m_grabber == nullptr || attr == nullptr || !name_fits(name, 256))
		return 0;
	alignas(8) GICAttrHead rec;
	attr_head(rec, name, GICTYPE_PLAIN);
	if (m_grabber->get_genicam_feature_attribute(reinterpret_cast<GICAttrHdr *>(&rec)) < 0 ||
	    rec.access == GICACCESS_NOTIMPLEMENTED)
		return 0;
	// Only these two fields go back; the type the grabber reported is not handed on.
	attr->access = rec.access;
	attr->attribute2 = rec.attribute2;
	return 1;
}

int viewgenicam::genicam_getattr_integer(const char *name, GICAttrInteger *attr)
{
	if (m_grabber == nullptr || attr == nullptr || !name_fits(name, 256))
		return 0;
	alignas(8) GICAttrInteger rec;
	attr_head(rec, name, GICTYPE_INTEGER);
	if (m_grabber->get_genicam_feature_attribute(reinterpret_cast<GICAttrHdr *>(&rec)) < 0 ||
	    rec.head.access == GICACCESS_NOTIMPLEMENTED)
		return 0;
	// Size, name and type in the caller's head stay as they are; only what the camera side
	// reported is copied over.
	attr->head.access = rec.head.access;
	attr->head.attribute2 = rec.head.attribute2;
	attr->minimum = rec.minimum;
	attr->maximum = rec.maximum;
	attr->word292 = rec.word292;
	attr->increment = rec.increment;
	memcpy(attr->word304, rec.word304, sizeof(rec.word304));
	// The unit may fill its field without a terminator. copy_out ends it in the caller's record,
	// and an empty unit clears the whole field.
	copy_out(attr->unit, (int)sizeof(attr->unit), rec.unit, sizeof(rec.unit));
	return 1;
}

int viewgenicam::genicam_getattr_float(const char *name, GICAttrFloat *attr)
{
	if (m_grabber == nullptr || attr == nullptr || !name_fits(name, 256))
		return 0;
	alignas(8) GICAttrFloat rec;
	attr_head(rec, name, GICTYPE_FLOAT);
	if (m_grabber->get_genicam_feature_attribute(reinterpret_cast<GICAttrHdr *>(&rec)) < 0 ||
	    rec.head.access == GICACCESS_NOTIMPLEMENTED)
		return 0;
	attr->head.access = rec.head.access;
	attr->head.attribute2 = rec.head.attribute2;
	attr->minimum = rec.minimum;
	attr->maximum = rec.maximum;
	attr->word292 = rec.word292;
	attr->increment = rec.increment;
	memcpy(attr->word304, rec.word304, sizeof(rec.word304));
	copy_out(attr->unit, (int)sizeof(attr->unit), rec.unit, sizeof(rec.unit));
	return 1;
}

int viewgenicam::genicam_getattr_enumeration(const char *name, GICAttrEnumeration *attr)
{
	if (m_grabber == nullptr || attr == nullptr || !name_fits(name, 256))
		return 0;
	alignas(8) GICAttrEnumeration rec;
	attr_head(rec, name, GICTYPE_ENUMERATION);
	// An answer of 0 also counts as failure here, unlike in the other attribute getters, so the
	// list is taken only from a positive answer.
	if (m_grabber->get_genicam_feature_attribute(reinterpret_cast<GICAttrHdr *>(&rec)) <= 0 ||
	    rec.head.access == GICACCESS_NOTIMPLEMENTED)
		return 0;
	attr->head.access = rec.head.access;
	attr->head.attribute2 = rec.head.attribute2;
	// Only the pointer is copied: the caller's record refers to the same entry list as the
	// grabber's reply and does not own it.
	attr->list = rec.list;
	return 1;
}

int viewgenicam::genicam_getattr_command(const char *name, GICAttrCommand *attr)
{
	if (m_grabber == nullptr || attr == nullptr || !name_fits(name, 256))
		return 0;
	alignas(8) GICAttrCommand rec;
	attr_head(rec, name, GICTYPE_COMMAND);
	if (m_grabber->get_genicam_feature_attribute(reinterpret_cast<GICAttrHdr *>(&rec)) < 0 ||
	    rec.access == GICACCESS_NOTIMPLEMENTED)
		return 0;
	attr->access = rec.access;
	attr->attribute2 = rec.attribute2;
	return 1;
}

int viewgenicam::genicam_getattr_boolean(const char *name, GICAttrBoolean *attr)
{
	if (m_grabber == nullptr || attr == nullptr || !name_fits(name, 256))
		return 0;
	alignas(8) GICAttrBoolean rec;
	attr_head(rec, name, GICTYPE_BOOLEAN);
	if (m_grabber->get_genicam_feature_attribute(reinterpret_cast<GICAttrHdr *>(&rec)) < 0 ||
	    rec.access == GICACCESS_NOTIMPLEMENTED)
		return 0;
	attr->access = rec.access;
	attr->attribute2 = rec.attribute2;
	return 1;
}

/*
 * Entry tests.
 */

int viewgenicam::get_entries(const char *name, const GICEnumEntry *&entries, int &count)
{
	alignas(8) GICAttrEnumeration attr;
	memset(&attr, 0, sizeof(attr));
	// A failure returns before the outputs are touched, so entries and count mean something only
	// when the answer is 1.
	if (!genicam_getattr_enumeration(name, &attr))
		return 0;
	// An enumeration with no list, or with a count of zero or less, still answers 1 but gives a
	// null pointer and 0 entries. Loops over count then run zero times.
	entries = nullptr;
	count = 0;
	if (attr.list != nullptr && attr.list->entries != nullptr && attr.list->count > 0) {
		entries = attr.list->entries;
		// A reported count of 100000 is read as 4096; smaller counts pass unchanged.
		count = attr.list->count < MAXENTRIES ? attr.list->count : MAXENTRIES;
	}
	return 1;
}

int viewgenicam::is_same_genicamvalue(const char *name, const char *text)
{
	// The name is held to 127 characters although this is an attribute query, because the same
	// name goes on to a value getter below.
	if (m_grabber == nullptr || text == nullptr || !name_fits(name, 128))
		return 0;
	alignas(8) GICAttrHead attr;
	// The plain query comes first to learn the feature's type, which decides the getter to use.
	attr_head(attr, name, GICTYPE_PLAIN);
	if (m_grabber->get_genicam_feature_attribute(reinterpret_cast<GICAttrHdr *>(&attr)) < 0 ||
	    attr.access == GICACCESS_NOTIMPLEMENTED)
		return 0;
	char value[128];
	// If an enumeration reply carries only the number, this buffer stays empty, and the comparison
	// then holds only for an empty text.
	memset(value, 0, sizeof(value));
	if (attr.type == GICTYPE_STRING) {
		if (!genicam_getvalue_string(name, value, (int)sizeof(value)))
			return 0;
	} else if (attr.type == GICTYPE_ENUMERATION) {
		int64_t index = 0;
		if (!genicam_getvalue_enumeration(name, index, value, (int)sizeof(value)))
			return 0;
	} else {
		// Numbers, booleans and commands have no text to compare, so they never match.
		return 0;
	}
	return strcmp(value, text) == 0;
}

// Tests whether the enumeration offers the entry, not whether it is selected now;
// is_same_genicamvalue answers the latter. The match is on the entry name, case-sensitive and over
// its full length, not on the display text.
int viewgenicam::is_support_genicamvalue(const char *name, const char *text)
{
	const GICEnumEntry *entries = nullptr;
	int count = 0;
	if (text == nullptr || !get_entries(name, entries, count))
		return 0;
	for (int i = 0; i < count; i++) {
		if (entry_is(entries[i].name, text))
			return 1;
	}
	return 0;
}

/*
 * Value maps.
 */

namespace {

// Fills one map from the "TriggerSource" entries of the selector in force:
// one slot per entry of the first eight; an entry whose display text begins
// with none of the prefixes leaves its slot untouched.
void fill_valuemap(valuemap *table, const GICEnumEntry *entries, int count, const int values[3])
{
	// The position of a prefix here picks the value at the same position in values, so this order
	// and the arrays in create_genicam_valuemap must change together.
	static const char *const prefixes[3] = { "BNC", "Multi", "SMA" };
	for (int i = 0; i < count && i < 8; i++) {
		for (int p = 0; p < 3; p++) {
			if (strncmp(entries[i].display, prefixes[p], strlen(prefixes[p])) != 0)
				continue;
			// The slot number is the entry's own index, so skipped entries leave gaps: if entries
			// 0 and 2 match, slots 0 and 2 are filled and slot 1 is not.
			valuemap &slot = table[i];
			memset(&slot, 0, sizeof(slot));
			// Names and texts longer than the slot are cut to 63.
			memcpy(slot.name, entries[i].name, strnlen(entries[i].name, sizeof(slot.name) - 1));
			// With the copy held to one byte less than the field, the cleared last byte ends the
			// text; the strcmp in convert_genicamvalue_to_propvalue relies on that for the name.
			memcpy(slot.display, entries[i].display, strnlen(entries[i].display, sizeof(slot.display) - 1));
			slot.value = values[p];
			break;
		}
	}
}

} // namespace

// Fills both maps, each under its own trigger selector. The answer reflects only the second map;
// failing to fill the first one does not stop the function. The camera's selector is changed on
// the way and not put back.
int viewgenicam::create_genicam_valuemap()
{
	// An entry displayed as "Multi..." becomes 3 in the connector map and 7 in the enable source
	// map.
	static const int connector[3] = { 2, 3, 4 };
	static const int enablesource[3] = { 5, 7, 8 };
	const GICEnumEntry *entries = nullptr;
	int count = 0;

	// The selector is written before the entries are read, because the "TriggerSource" list is
	// taken for the selector in force. The short-circuit order of this condition guarantees it.
	if ((is_support_genicamvalue("TriggerSelector", "LineStart") ||
	     is_support_genicamvalue("TriggerSelector", "ExposureEnd")) &&
	    genicam_setvalue_enumeration("TriggerSelector", "LineStart") && get_entries("TriggerSource", entries, count))
		fill_valuemap(m_triggerconnector_map, entries, count, connector);

	if (!is_support_genicamvalue("TriggerSelector", "FrameBurstStart") &&
	    !is_support_genicamvalue("TriggerSelector", "AcquisitionStart"))
		return 0;
	if (!genicam_setvalue_enumeration("TriggerSelector", "FrameBurstStart") ||
	    !get_entries("TriggerSource", entries, count))
		return 0;
	fill_valuemap(m_triggerenablesource_map, entries, count, enablesource);
	return 1;
}

// Looks an entry name up in one map. The value is both stored and returned, so a result of 0 means
// no match unless a matching slot itself holds 0. A null name skips the loop and also gives 0.
int viewgenicam::convert_genicamvalue_to_propvalue(valuemap *table, const char *name, int &value)
{
	for (int i = 0; i < 8 && name != nullptr; i++) {
		if (strcmp(table[i].name, name) == 0) {
			value = table[i].value;
			return value;
		}
	}
	value = 0;
	return 0;
}

// The reverse lookup. Several entries can share a value: with two "BNC" entries in the connector
// map both hold 2, and the name in the lower slot is returned. Without a match the text is empty.
void viewgenicam::convert_propvalue_to_genicam(valuemap *table, int value, char *text, int size)
{
	if (text == nullptr || size <= 0)
		return;
	text[0] = '\0';
	for (int i = 0; i < 8; i++) {
		if (table[i].value == value) {
			const size_t n = strnlen(table[i].name, sizeof(table[i].name));
			const size_t m = n < (size_t)size - 1 ? n : (size_t)size - 1;
			memcpy(text, table[i].name, m);
			text[m] = '\0';
			return;
		}
	}
}
