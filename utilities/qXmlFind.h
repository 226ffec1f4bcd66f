// Depth-first search of elements by a '/'-separated path of names.
#pragma once

class qXml;
class qXmlElement;

class qXmlFind
{
public:
	qXmlFind();
	qXmlElement *first(const char *path, qXmlElement *start);
	qXmlElement *first(const char *path, qXml *doc);
	qXmlElement *next(qXmlElement *match);

private:
	qXmlElement *search(qXmlElement *from, const char *component, qXmlElement *top, bool skipfirst);
	const char *m_path;
	qXmlElement *m_top;
};
