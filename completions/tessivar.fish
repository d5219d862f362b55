# fish completion for tessivar: options, the values of --encoding and --color, and file names for
# the anthology (fish's own completion for any other word).
complete -c tessivar -s e -l encoding -x -a 'gbk cp936 gb18030 big5 cp950 utf-8 utf8 utf-16 utf16' -d 诗集文件的编码
complete -c tessivar -l color -x -a 'auto always never' -d 标出找到的文字
complete -c tessivar -s l -l loose -d 宽松查找
complete -c tessivar -s Z -d 模糊查找
complete -c tessivar -l fuzzy -d '模糊查找（--fuzzy=N：至多相差 N 处）'
# Only --fuzzy=N takes a value, never the next word: the values are offered only while the word
# being completed is --fuzzy=..., else fish would offer file names after the =.
complete -c tessivar -l fuzzy -x -a '0 1 2 3 4 5 6 7 8 9' \
    -n 'string match -q -- "--fuzzy=*" (commandline -ct)'
complete -c tessivar -s p -l poems -d 含有找到的文字的诗各显示一次，整首显示
complete -c tessivar -s t -l titles -d 列出含有找到的文字的诗的标题和卷名，每首一行
complete -c tessivar -s q -l query -x -d 依次查给出的每项查询（可给多次），写出结果后退出
complete -c tessivar -s c -l count -d '与 -q 同用：只显示每次查到几处'
complete -c tessivar -s b -l browse -d 全屏阅读：边输入边查，列出找到的诗，选中的整首显示
complete -c tessivar -l no-config -d 不读配置文件
complete -c tessivar -l history -d 在终端上记下输入的查询，下次运行时也能调出
complete -c tessivar -s h -l help -d 显示用法说明后退出
complete -c tessivar -s V -l version -d 显示版本后退出
