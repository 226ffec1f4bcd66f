// The XML reader on any text: parse, search, read values and write back.
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

#include "qXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string text(reinterpret_cast<const char *>(data), size);
	qXml x;
	x.attach_text(text.c_str());

	// Paths: fixed ones and one built from the first element names.
	std::string own;
	// Follows the first child downwards and joins the names: <a><b><c/></b></a> gives "a/b/c", a
	// path that the document really has. Names are copied by their length. The limit is tested
	// before a name is added, so the last one may carry the path past 100.
	for (qXmlElement *e = x.top(); e && own.size() < 100; e = e->child) {
		if (!own.empty())
			own += "/";
		own.append(e->name, static_cast<size_t>(e->namelen));
	}
	const char *paths[] = {"a", "a/b", "a/b/c", own.c_str(), "", "/", "a//b"};
	for (const char *p : paths) {
		qXmlFind f;
		int n = 0;
		// At most 64 matches are visited per path, which keeps documents with many equal elements
		// quick.
		for (qXmlElement *m = f.first(p, &x); m && n < 64; m = f.next(m), n++) {
			char small[4], big[256];
			m->get_attributevalue("id", small, sizeof(small));
			if (m->attr) {
				// Looking up the element's own first attribute exercises the found case, which
				// "id" would seldom reach.
				std::string aname(m->attr->name, static_cast<size_t>(m->attr->namelen));
				m->get_attributevalue(aname.c_str(), big, sizeof(big));
			}
			m->is_value_match("1");
			m->is_oneofvalues_match("1,2,,x", ',');
			m->compare_tag(p);
		}
		// Text without an element leaves no top, and then only the search above is run.
		if (qXmlElement *top = x.top()) {
			char small[4], big[512];
			wchar_t wide[64];
			unsigned v;
			top->get_elementvalue(p, small, sizeof(small), -1);
			top->get_elementvalue(p, big, sizeof(big), -1);
			top->get_elementvalue(p, big, sizeof(big), 0);
			top->get_elementvalue(p, v, 0);
			top->get_elementvalue(p, wide, 64, -1);
			top->compare_elementvalue(p, "1");
			top->is_element_oneofvalues(p, "a|b", '|');
			top->get_element(p);
		}
	}
	// The added 64 bytes keep the buffer non-empty for an empty input.
	std::vector<char> out(size * 2 + 64);
	x.copy_as_text(out.data(), static_cast<unsigned>(out.size()));
	char tiny[50];
	x.copy_as_text(tiny, sizeof(tiny));
	x.copy_as_text(nullptr, 0);
	// The raw text becomes a value, so the writer meets whatever characters it holds. The buffer
	// keeps its size although the tree has grown.
	if (qXmlElement *e = x.append_element("added"))
		e->set_value(text.c_str());
	x.copy_as_text(out.data(), static_cast<unsigned>(out.size()));
	return 0;
}
