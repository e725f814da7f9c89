<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>kelo::backend::JsFileSystem</name>
    <message>
        <source>file_written,%1</source>
        <translation>Datei geschrieben: %1</translation>
    </message>
</context>
</TS>
