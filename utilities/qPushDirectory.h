// Makes a directory current for the life of a scope.
#pragma once

class qPushDirectory
{
public:
	explicit qPushDirectory(const char *path);
	~qPushDirectory();

	qPushDirectory(const qPushDirectory &) = delete;
	qPushDirectory &operator=(const qPushDirectory &) = delete;

private:
	char m_saved[260];
};
